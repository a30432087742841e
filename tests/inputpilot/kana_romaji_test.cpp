// What InputPilot types for a character, and how it splits Shift_JIS text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inputpilot/typing/kana_romaji.h"

namespace InputPilot {
namespace {

// Katakana up to ヶ lie 0x60 above their hiragana: カ (U+30AB) pairs with か (U+304B). ヷ (U+30F7)
// would land on U+3097, past ゖ, so its row checks a spelling that has no hiragana to borrow from.
// As for ん, "n" followed by "a" composes な, while "nn" and "a" keep んあ.
TEST(KanaRomaji, SpellingsThatComposeTheKana) {
  const struct {
    char32_t kana;
    const char* romaji;
    const char* why;
  } cases[] = {
      {U'あ', "a", "first of the range"},
      {U'か', "ka", "plain syllable"},
      {U'ん', "nn", "n alone would join the next vowel"},
      {U'っ', "xtu", "small tsu alone, not doubled"},
      {U'ゃ', "xya", "small ya alone"},
      {U'ゔ', "vu", "voiced u"},
      {U'ゖ', "xke", "last of the hiragana"},
      {U'カ', "ka", "katakana give the hiragana's romaji"},
      {U'ヶ', "xke", "last of the katakana"},
      {U'ァ', "xa", "first of the katakana"},
      {U'ヴ', "vu", "katakana vu"},
      {U'ヷ', "va", "katakana beyond the hiragana range"},
      {U'ー', "-", "long vowel mark"},
      {U'を', "wo", "wo"},
      {U'ぢ', "di", "di, not ji"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_NE(romajiFor(c.kana), nullptr);
    EXPECT_STREQ(romajiFor(c.kana), c.romaji);
  }
}

TEST(KanaRomaji, EveryKanaHasRomajiAndOtherCharactersHaveNone) {
  for (char32_t kana = U'ぁ'; kana <= U'ゖ'; ++kana) EXPECT_NE(romajiFor(kana), nullptr) << kana;
  for (char32_t kana = U'ァ'; kana <= U'ヺ'; ++kana) EXPECT_NE(romajiFor(kana), nullptr) << kana;
  // U+3040, U+3097 and ゠ (U+30A0) touch the ends of the two ranges, so a bound that is off by one
  // shows up here.
  for (char32_t other : {U'a', U'漢', U'Ａ', U'゠', U'ヿ', U'\u3040', U'\u3097'})
    EXPECT_EQ(romajiFor(other), nullptr) << other;
}

// A pair need not give one character: \xb6\xc5 gives two, and \x85\x40 gives a 0 that keeps its
// place in the result. The trail byte 0x5e is also ASCII '^', which would appear as a stray
// character if it were read on its own. \x81\x60 tells the code pages apart: CP932 maps it to
// U+FF5E, plain Shift_JIS to U+301C.
TEST(KanaRomaji, ShiftJisIsSplitByTheLeadByteRule) {
  const struct {
    std::string text;
    std::vector<char32_t> expected;
    const char* why;
  } cases[] = {
      {"\x82\xa9\x82\xc8", {U'か', U'な'}, "two double-byte characters"},
      {"abc", {U'a', U'b', U'c'}, "single bytes"},
      {"a\x83\x5e", {U'a', U'タ'}, "a trail byte below 0x80"},
      {"\x82\xa9\x82", {U'か'}, "a lone lead byte at the end is dropped"},
      {"", {}, "empty text"},
      {"\xb6\xc5", {U'ｶ', U'ﾅ'}, "two half-width katakana taken as one pair"},
      {"\x85\x40", {0}, "a pair with no character"},
      {"\x81\x60", {U'～'}, "CP932, not plain Shift_JIS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Compares whole vectors, so a missing or extra character fails as well as a wrong one.
    EXPECT_EQ(decodeShiftJis(c.text), c.expected);
  }
}

}  // namespace
}  // namespace InputPilot
