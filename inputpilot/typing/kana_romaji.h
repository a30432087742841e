// What to type so that a romaji input method composes a given kana.
#pragma once

#include <string>
#include <vector>

namespace InputPilot {

// The keys for the hiragana or katakana (and the few punctuation marks the Japanese engines
// compose from ASCII) at Unicode `codePoint`, or nullptr when there are none. Full-width
// letters have none: engines compose a typed letter half-width or by their own rules. Katakana give
// the romaji of their hiragana: the engine composes hiragana, which the user converts.
const char* romajiFor(char32_t codePoint);

// The characters of Shift_JIS `text` as code points: a byte of 0x80 or above and the byte
// after it form one character (two, for a pair of half-width katakana), a lone lead byte at
// the end is dropped, and a pair with no Unicode form comes out as 0 (typed as nothing).
std::vector<char32_t> decodeShiftJis(const std::string& text);

}  // namespace InputPilot
