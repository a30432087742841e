// Conversion between Shift_JIS (Microsoft's CP932, as Windows writes it) and UTF-8.
#pragma once

#include <optional>
#include <string>

namespace Tsumiki {

// Nothing when `sjis` holds a byte sequence with no Unicode form.
std::optional<std::string> cp932ToUtf8(const std::string& sjis);
// Nothing when `utf8` is not UTF-8 or holds a character with no CP932 form.
std::optional<std::string> utf8ToCp932(const std::string& utf8);
// Never fails: a byte that does not convert is written as \xNN (lower-case hex) and skipped.
std::string cp932ToUtf8Escaped(const std::string& sjis);
// The character Windows' Shift_JIS has for `c` where Linux tools write JIS X 0208's Unicode
// form of it (wave dash, minus sign, ...): the full-width form, which looks alike. Any other
// character comes back as it is.
char32_t windowsShiftJisForm(char32_t c);
// EUC-JP (dictionary files of other tools) straight to CP932; nothing when the text is not
// EUC-JP or a character has no CP932 form.
std::optional<std::string> eucJpToCp932(const std::string& euc);

}  // namespace Tsumiki
