#include "inputpilot/typing/kana_romaji.h"

#include <iconv.h>

#include <cstring>

#include "text/sjis_char.h"

namespace InputPilot {
namespace {

// U+3041..U+3096 in code point order; the katakana U+30A1..U+30F6 follow the same order.
// Small kana and ん use the spellings that never combine with what follows (xtu, xya, nn).
const char* const kHiragana[] = {
    "xa", "a",  "xi",  "i",  "xu",  "u",   "xe",  "e",  "xo",  "o",   "ka",  "ga", "ki", "gi", "ku",
    "gu", "ke", "ge",  "ko", "go",  "sa",  "za",  "si", "zi",  "su",  "zu",  "se", "ze", "so", "zo",
    "ta", "da", "ti",  "di", "xtu", "tu",  "du",  "te", "de",  "to",  "do",  "na", "ni", "nu", "ne",
    "no", "ha", "ba",  "pa", "hi",  "bi",  "pi",  "hu", "bu",  "pu",  "he",  "be", "pe", "ho", "bo",
    "po", "ma", "mi",  "mu", "me",  "mo",  "xya", "ya", "xyu", "yu",  "xyo", "yo", "ra", "ri", "ru",
    "re", "ro", "xwa", "wa", "wyi", "wye", "wo",  "nn", "vu",  "xka", "xke"};
static_assert(sizeof kHiragana / sizeof kHiragana[0] == 0x3096 - 0x3041 + 1, "kana table");

struct Extra {
  char32_t codePoint;
  const char* romaji;
};
const Extra kExtras[] = {
    {U'ヷ', "va"}, {U'ヸ', "vi"}, {U'ヹ', "ve"}, {U'ヺ', "vo"}, {U'ー', "-"},
    {U'・', "/"},  {U'、', ","},  {U'。', "."},  {U'「', "["},  {U'」', "]"},
};

}  // namespace

const char* romajiFor(char32_t codePoint) {
  if (codePoint >= 0x3041 && codePoint <= 0x3096) return kHiragana[codePoint - 0x3041];
  if (codePoint >= 0x30A1 && codePoint <= 0x30F6) return kHiragana[codePoint - 0x30A1];
  for (const Extra& extra : kExtras)
    if (extra.codePoint == codePoint) return extra.romaji;
  return nullptr;
}

std::vector<char32_t> decodeShiftJis(const std::string& text) {
  std::vector<char32_t> result;
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    if (!Tsumiki::isSjisLeadByte(lead)) {
      result.push_back(lead);
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) break;  // lone lead byte at the end
    char in[2] = {text[i], text[i + 1]};
    i += 2;
    unsigned char out[8] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t inLeft = 2, outLeft = sizeof out;
    // A pair of half-width katakana (single bytes in CP932) decodes to two characters, as
    // the pair would show on Windows.
    std::size_t produced = 0;
    if (cd != reinterpret_cast<iconv_t>(-1)) {
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) &&
          inLeft == 0)
        produced = (sizeof out - outLeft) / 4;
    }
    if (produced == 0) result.push_back(0);
    for (std::size_t k = 0; k < produced; ++k)
      result.push_back(out[4 * k] | out[4 * k + 1] << 8 | out[4 * k + 2] << 16 |
                       static_cast<char32_t>(out[4 * k + 3]) << 24);
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return result;
}

}  // namespace InputPilot
