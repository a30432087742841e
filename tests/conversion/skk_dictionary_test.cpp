/*
 * Feeds small dictionary texts to TSkkDictionary and compares what search returns with
 * hand-written candidate lists or with referenceSkkRead, a second reader given the same bytes. The
 * table-driven cases pin single parsing rules, the two random tests look for rule combinations
 * nobody listed, and the fixture at the end covers loading from disk through the href attribute.
 * Loads add up within one dictionary, so the order of load calls and of href attributes shows in
 * the order of candidates. Expected text is written in UTF-8 and converted, except where a case is
 * marked raw and its bytes go in untouched.
 */
#include "conversion/skk_dictionary.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "reference_skk_reader.h"
#include "sjis.h"
#include "tests/support/scratch_directory.h"
#include "text/program_directory.h"

namespace Tsumiki {
namespace {

// An empty candidate list states that search must find nothing for the reading.
struct Lookup {
  std::string reading;                  // UTF-8 (converted), or raw bytes when `raw`
  std::vector<std::string> candidates;  // same encoding as the reading
};

struct LineCase {
  const char* what;
  std::string file;  // UTF-8, converted to Shift_JIS unless `raw`
  std::vector<Lookup> lookups;
  // Last and defaulted, so that converted cases can leave it out of their braces.
  bool raw = false;
};

class SkkLineRulesTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(SkkLineRulesTest, ReadsByTheByteRules) {
  const LineCase& c = GetParam();
  TSkkDictionary dictionary;
  dictionary.load(c.raw ? c.file : sj(c.file));
  for (const Lookup& lookup : c.lookups) {
    std::string reading = c.raw ? lookup.reading : sj(lookup.reading);
    auto expected = c.raw ? lookup.candidates : sjList(lookup.candidates);
    // Both sides pass through utf, so a mismatch prints as text rather than as Shift_JIS bytes.
    EXPECT_EQ(utf(dictionary.search(reading)), utf(expected))
        << c.what << ", reading " << cp932ToUtf8Escaped(reading);
  }
}

// In "a b /x y/" the first space closes the reading "a". What follows up to the slash, "b ", is
// already a candidate, and spaces inside candidates are dropped, which gives "b" and then "xy"
// from "x y".
INSTANTIATE_TEST_SUITE_P(
    Lines, SkkLineRulesTest,
    ::testing::Values(
        LineCase{"exact match only",
                 "かんじ /漢字/幹事/\n",
                 {{"かんじ", {"漢字", "幹事"}}, {"かん", {}}, {"かんじか", {}}}},
        LineCase{"lines of one reading merge in file order, duplicates kept",
                 "あい /愛/\nかき /柿/\nあい /藍/愛/\n",
                 {{"あい", {"愛", "藍", "愛"}}}},
        LineCase{"section headings are comments, okuri-ari is plain",
                 ";; okuri-ari entries.\nおくr /送/\n;; okuri-nasi entries.\n",
                 {{"おくr", {"送"}}, {";; okuri-ari entries.", {}}, {"", {}}}},
        LineCase{"annotations stay",
                 "かんじ /漢字;kanji/感じ;feel/\n",
                 {{"かんじ", {"漢字;kanji", "感じ;feel"}}}},
        LineCase{"first space ends the reading, text before the first slash is a candidate",
                 "a b /x y/\n",
                 {{"a", {"b", "xy"}}, {"a b", {}}}},
        LineCase{"no space, no entry", "abc/def/\n", {{"abc", {}}, {"abcdef", {}}}},
        LineCase{"last comment without LF", "あ /亜/\n;comment", {{"あ", {"亜"}}}},
        LineCase{"text after the last slash is dropped", "x /y/z\n", {{"x", {"y"}}}},
        LineCase{"semicolon inside the reading", "a;b /c/\n", {{"a;b", {"c"}}}},
        LineCase{"empty file", "", {{"", {}}}}));

// Bytes that UTF-8 conversion could not produce or would alter. A lead byte takes the next byte
// with it whatever that is: after 0x81 the slash belongs to the reading, so "\x81/" is found as
// two bytes. In the leading-space case " a;b" leaves "a" in the candidate buffer, the comment runs
// to the LF, and "c/" on the next line completes it to "ac".
INSTANTIATE_TEST_SUITE_P(
    RawBytes, SkkLineRulesTest,
    ::testing::Values(
        LineCase{"CR LF is one LF; a lone CR is text",
                 "k /a/\r\nk /b/\r\nm /c\r/\r",
                 {{"k", {"a", "b"}}, {"m", {"c\r"}}},
                 true},
        LineCase{"NUL in a comment ends the reading",
                 "a /1/\n;x\0y\nb /2/\n",
                 {{"a", {"1"}}, {"b", {}}},
                 true},
        LineCase{"NUL elsewhere is text",
                 std::string("a\0b /c\0/\n", 9),
                 {{std::string("a\0b", 3), {std::string("c\0", 2)}}},
                 true},
        LineCase{"a trail byte is never a delimiter",
                 "\x95\x5c /\x95\x5c\x8e\xa6/\n\x81/ /x/\n\x81  /y/\n\x82\n /z/\n",
                 {{"\x95\x5c", {"\x95\x5c\x8e\xa6"}},
                  {"\x81/", {"x"}},
                  {"\x81 ", {"y"}},
                  {"\x82\n", {"z"}}},
                 true},
        LineCase{"slash in a reading is dropped; a line starting with slash then ; is a comment",
                 "a/b /c/\n/;x /y/\nq /r/\n",
                 {{"ab", {"c"}}, {"q", {"r"}}, {"x", {}}},
                 true},
        LineCase{"a comment after a leading space keeps the candidate buffer",
                 " /v/\n a;b\nc/\n",
                 {{"", {"v", "ac"}}},
                 true},
        LineCase{"a lead byte at the very end", "a /b/\n\x82", {{"a", {"b"}}}, true}));

TEST(SkkDictionaryTest, MatchesAPlainReadingOfRandomText) {
  // Few distinct bytes, so readings repeat, lines merge and every rule meets every other.
  const char alphabet[] = {'a',  'b',  ' ',  ' ',  '/',    '/',   ';',
                           '\n', '\n', '\r', '\0', '\x82', '\x5c'};
  // A fixed seed gives the same texts on each run, so a reported round number can be reproduced.
  std::mt19937 random(7);
  for (int round = 0; round < 400; ++round) {
    TSkkDictionary dictionary;
    ReferenceTable reference;
    // Three texts go into one dictionary and one reference, which checks merging across loads too.
    // A length may be 0, so empty texts occur as well.
    for (int file = 0; file < 3; ++file) {
      std::string text;
      size_t length = random() % 120;
      for (size_t i = 0; i < length; ++i) text += alphabet[random() % sizeof alphabet];
      dictionary.load(text);
      referenceSkkRead(text, reference);
    }
    // The reference may list a reading that got no candidate, while readingCount leaves such
    // readings out; hence the separate count.
    size_t withCandidates = 0;
    for (const auto& [reading, candidates] : reference) {
      ASSERT_EQ(dictionary.search(reading), candidates) << "round " << round;
      // The cursor hands out the same words, one at a time.
      std::vector<std::string> drained;
      auto cursor = dictionary.candidates(reading);
      // next fills word and returns false once the candidates are used up, which ends the loop.
      for (std::string word; cursor->next(word);) drained.push_back(word);
      ASSERT_EQ(drained, candidates) << "round " << round;
      if (!candidates.empty()) ++withCandidates;
    }
    // The loop above asks just for readings the reference knows. The count also catches a reading
    // that the dictionary made up.
    EXPECT_EQ(dictionary.readingCount(), withCandidates);
  }
}

TEST(SkkDictionaryTest, MatchesAPlainReadingOfWellFormedLinesWithOneBadByte) {
  // Lines of the usual "reading /c1/c2/" shape take the reader's quick road; one odd byte
  // dropped into some of them must send exactly those lines down the byte-by-byte road.
  const char* pieces[] = {"a", "b", "\x82\xa0", "\x95\x5c", "\x82\x2f", "ab"};
  // An inserted 0x82 swallows the byte after it: in front of a slash it turns the delimiter into a
  // trail byte. An inserted LF cuts the row in two.
  const char odd[] = {' ', '/', ';', '\r', '\0', '\x82', '\n', '\\'};
  std::mt19937 random(11);
  for (int round = 0; round < 400; ++round) {
    std::string text;
    for (int line = random() % 8; line > 0; --line) {
      std::string row;
      for (int i = 1 + random() % 2; i > 0; --i) row += pieces[random() % 6];
      row += " /";
      // Counts down to 0 inclusive, so a row has one to three candidates, each of one or two
      // pieces.
      for (int c = random() % 3; c >= 0; --c) {
        for (int i = 1 + random() % 2; i > 0; --i) row += pieces[random() % 6];
        row += '/';
      }
      // About half the rows get the odd byte, at a position from before the first byte to after
      // the last one.
      if (random() % 2) row.insert(random() % (row.size() + 1), 1, odd[random() % sizeof odd]);
      text += row + '\n';
    }
    TSkkDictionary dictionary;
    ReferenceTable reference;
    dictionary.load(text);
    referenceSkkRead(text, reference);
    for (const auto& [reading, candidates] : reference) {
      ASSERT_EQ(dictionary.search(reading), candidates) << "round " << round;
    }
  }
}

// Points the program directory, against which relative hrefs are resolved, at a scratch directory
// for the length of one test.
class SkkDictionaryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(directory.empty());
    setProgramDirectory(directory);
  }
  // The setting outlives the fixture object, so it is taken back here before another test runs.
  void TearDown() override { setProgramDirectory(std::string()); }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(directory + "/" + name, std::ios::binary) << text;
  }
  Testing::ScratchDirectory scratch{"skkdic"};
  // Initialised from scratch, which therefore has to be declared first.
  std::string directory = scratch.path();
};

TEST_F(SkkDictionaryFileTest, EveryHrefAddsAFileRelativeToTheProgram) {
  write("one.dic", sj("あい /愛/\nかき /柿/\n"));
  write("two.dic", sj("あい /藍/\nいぬ /犬/\n"));
  write("three.dic", sj("あい /相/\n"));
  TSkkDictionary dictionary;
  dictionary.setAttribute("href", "one.dic");
  dictionary.setAttribute("href", "two.dic");
  dictionary.setAttribute("href", directory + "/three.dic");  // absolute as it stands
  dictionary.setAttribute("href", "missing.dic");
  EXPECT_EQ(utf(dictionary.search(sj("あい"))), utf(sjList({"愛", "藍", "相"})));
  EXPECT_EQ(utf(dictionary.search(sj("かき"))), utf(sjList({"柿"})));
  EXPECT_EQ(utf(dictionary.search(sj("いぬ"))), utf(sjList({"犬"})));
  // あい occurs in three of the files but counts as one reading; missing.dic adds nothing and does
  // not disturb what was loaded before it.
  EXPECT_EQ(dictionary.readingCount(), 3u);
}

TEST_F(SkkDictionaryFileTest, MissingFileOrDirectoryGivesAnEmptyDictionary) {
  TSkkDictionary dictionary;
  EXPECT_FALSE(dictionary.loadFile(directory + "/none"));
  // Opening a directory for reading can succeed on Linux, so it is tested apart from a name that
  // does not exist.
  EXPECT_FALSE(dictionary.loadFile(directory));
  dictionary.setAttribute("href", "none");
  EXPECT_EQ(dictionary.readingCount(), 0u);
  EXPECT_TRUE(dictionary.search("").empty());
}

// "locale" and "Locale" are both accepted and the later one wins, while "LOCALE" is ignored: ja,
// then jp, then xx leaves jp. Searching gives the same result with and without a locale.
TEST(SkkDictionaryTest, LocaleIsStoredOnly) {
  TSkkDictionary plain, withLocale;
  withLocale.setAttribute("locale", "ja");
  withLocale.setAttribute("Locale", "jp");
  withLocale.setAttribute("LOCALE", "xx");
  // Loading consumes the stream, so each dictionary needs its own.
  std::istringstream in1("a /b/\n"), in2("a /b/\n");
  plain.load(in1);
  withLocale.load(in2);
  EXPECT_EQ(withLocale.getLocale(), "jp");
  EXPECT_EQ(withLocale.search("a"), plain.search("a"));
  EXPECT_EQ(plain.search("a"), std::vector<std::string>{"b"});
}

}  // namespace
}  // namespace Tsumiki
