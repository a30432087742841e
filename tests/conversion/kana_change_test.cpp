/*
 * Checks kana conversion and the splitting of Shift_JIS bytes into characters. The table test
 * compares the lookup tables with values computed from character codes. The parameterized test
 * then runs whole strings through one of three conversions, turning UTF-8 into the byte encoding
 * first and back again for the comparison. The remaining tests fix byte-level edges that UTF-8
 * literals cannot express, such as a two-byte character cut off at the end.
 */
#include "conversion/kana_change.h"

#include <gtest/gtest.h>

#include "sjis.h"
#include "text/sjis_char_separator.h"

namespace Tsumiki {
namespace {

TEST(KanaChangeTest, TablesHoldTheirEntries) {
  const TKanaChange& kana = *kanaChange();
  // The loop below covers 83 hiragana, 0x829F to 0x82F1. With ヴ and the space, both checked after
  // it, that makes 85 keys, so a stray extra entry fails here.
  EXPECT_EQ(kana.getKatakanaTable().size(), 85u);
  EXPECT_EQ(kana.getDakuonTable().size(), 21u);
  EXPECT_EQ(kana.getHanDakuonTable().size(), 5u);

  // Every hiragana from ぁ to ん maps to the katakana of the same place in the code table,
  // which skips 0x837F; a shifted list would break the pairs after it.
  for (unsigned code = 0x829F; code <= 0x82F1; ++code) {
    std::string hiragana{char(code >> 8), char(code & 0xFF)};
    unsigned k = 0x8340 + (code - 0x829F);
    // む, 0x82DE, is the first to need this step: 0x8340 + 0x3F is 0x837F, so its katakana is
    // 0x8380.
    if (k >= 0x837F) ++k;
    std::string katakana{char(k >> 8), char(k & 0xFF)};
    EXPECT_EQ(kana.getKatakanaTable().at(hiragana), katakana) << std::hex << code;
  }
  EXPECT_EQ(kana.getKatakanaTable().at(sj("ん")), sj("ン"));
  EXPECT_EQ(kana.getKatakanaTable().at(sj("ヴ")), sj("ヴ"));
  EXPECT_EQ(kana.getKatakanaTable().at(" "), " ");
  EXPECT_EQ(kanaChange().get(), kanaChange().get());
}

enum Conversion { Katakana, Dakuon, HanDakuon };

struct ConversionCase {
  Conversion conversion;
  std::string in;  // UTF-8
  std::string out;
};

class KanaConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(KanaConversionTest, ConvertsEachCharacter) {
  const ConversionCase& c = GetParam();
  const TKanaChange& kana = *kanaChange();
  std::string in = sj(c.in);
  std::string out;
  switch (c.conversion) {
    case Katakana:
      out = kana.ToKatakana(in);
      break;
    case Dakuon:
      out = kana.ToDakuon(in);
      break;
    case HanDakuon:
      out = kana.ToHanDakuon(in);
      break;
  }
  EXPECT_EQ(cp932ToUtf8Escaped(out), c.out);
  EXPECT_EQ(in, sj(c.in)) << "the argument must stay as it was";
}

// Characters with no entry for the chosen conversion pass through: が is already voiced and カ is
// katakana, so Dakuon leaves both.
INSTANTIATE_TEST_SUITE_P(
    Cases, KanaConversionTest,
    ::testing::Values(
        ConversionCase{Katakana, "きょうは", "キョウハ"},
        // only hiragana change in mixed text
        ConversionCase{Katakana, "カナ漢字12abあ ん", "カナ漢字12abア ン"},
        ConversionCase{Katakana, "ゎゐゑをヴ", "ヮヰヱヲヴ"}, ConversionCase{Dakuon, "か", "が"},
        ConversionCase{Dakuon, "う", "ヴ"}, ConversionCase{Dakuon, "がカあ", "がカあ"},
        ConversionCase{Dakuon, "はか", "ばが"}, ConversionCase{Dakuon, "とちつ", "どぢづ"},
        ConversionCase{HanDakuon, "ほ", "ぽ"},
        ConversionCase{HanDakuon, "はひふへほか", "ぱぴぷぺぽか"}, ConversionCase{Katakana, "", ""},
        ConversionCase{Dakuon, "", ""}, ConversionCase{HanDakuon, "", ""},
        ConversionCase{Dakuon, "plain ASCII ~/\\;", "plain ASCII ~/\\;"}));

TEST(KanaChangeTest, LoneLeadByteAtTheEndIsDropped) {
  const TKanaChange& kana = *kanaChange();
  EXPECT_EQ(kana.ToKatakana(sj("か") + "\x82"), sj("カ"));
  EXPECT_EQ(kana.ToDakuon("a\x82"), "a");
  // Half-width katakana bytes count as lead bytes too, swallowing what follows.
  EXPECT_EQ(kana.ToHanDakuon("\xb1"
                             "a"
                             "b"),
            "\xb1"
            "ab");
  EXPECT_EQ(kana.ToHanDakuon("b\xb1"), "b");
}

TEST(SjisCharSeparatorTest, SplitsByLeadBytes) {
  // Some byte strings are split into adjacent literals to end a hex escape: \xa0 followed directly
  // by the letter a would be read as one longer escape.
  struct Case {
    std::string text;
    std::vector<std::string> characters;
  } cases[] = {
      {"", {}},
      {"ab", {"a", "b"}},
      {"\x95\x5c/", {"\x95\x5c", "/"}},  // 表: the trail byte is a backslash
      {"\x82\xa0"
       "a\xb1\x82",
       {"\x82\xa0", "a", "\xb1\x82"}},
      {"a\x82", {"a"}},  // lone lead byte at the end
      {"\x80\n\xff\xff", {"\x80\n", "\xff\xff"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(cp932ToUtf8Escaped(c.text));
    EXPECT_EQ(TSjisCharSeparator::split(c.text), c.characters);
  }
}

// The leftover 0x82 must neither clear nor overwrite the caller's string, and calling again at the
// end must keep returning false.
TEST(SjisCharSeparatorTest, NextStopsAndKeepsTheLastCharacter) {
  TSjisCharSeparator separator("x\x82");
  std::string character;
  ASSERT_TRUE(separator.next(character));
  EXPECT_EQ(character, "x");
  EXPECT_FALSE(separator.next(character));
  EXPECT_EQ(character, "x");
  EXPECT_FALSE(separator.next(character));
}

}  // namespace
}  // namespace Tsumiki
