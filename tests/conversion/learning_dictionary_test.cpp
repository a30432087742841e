/*
 * Checks how learnt words are read from text, counted, ordered and written back. The tests fill a
 * dictionary through load() or addWord(), then look at its counts with wordsOf() or at its file
 * form with saved(). The ceiling set by setAttribute() acts at the moment a count is read or
 * added, so its place among those calls decides the result. The last test works directly on
 * TLearningTable and takes adding pairs one by one as the model for reading a whole text.
 */
#include "conversion/learning_dictionary.h"
#include "conversion/learning_table.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "sjis.h"

namespace Tsumiki {
namespace {

using Words = TLearningDictionary::WordList;

void load(TLearningDictionary& dictionary, const std::string& text) {
  std::istringstream in(text);
  dictionary.read(in);
}

std::string saved(const TLearningDictionary& dictionary) {
  std::ostringstream out;
  dictionary.write(out);
  return out.str();
}

// An unknown reading gives an empty list, so a case can expect no words without an entry having to
// exist.
Words wordsOf(const TLearningDictionary& dictionary, const std::string& reading) {
  auto found = dictionary.getEntries().find(reading);
  return found == dictionary.getEntries().end() ? Words() : found->second;
}

struct ReadCase {
  const char* what;
  std::string file;  // raw bytes
  std::string reading;
  Words words;
};

TEST(LearningDictionaryTest, ReadsCountsByTheByteRules) {
  // Where a word is met again, a has 2 from the first line and 2 from the second, and the sum of 4
  // puts it before b. The huge count ends at 65535, the ceiling that holds when no maxcount is
  // set.
  const ReadCase cases[] = {
      {"highest count first", "k /a\\1/b\\3/\n", "k", {{3, "b"}, {1, "a"}}},
      {"SKK form counts 1, in order", "k /a/b/\n", "k", {{1, "a"}, {1, "b"}}},
      {"leading zeros; backslash then slash is 0", "k /a\\03/b\\/\n", "k", {{3, "a"}, {0, "b"}}},
      {"text after the digits is ignored", "k /a\\2x/\n", "k", {{2, "a"}}},
      {"a word met again adds its count", "k /a\\2/\nk /b\\1/a\\2/\n", "k", {{4, "a"}, {1, "b"}}},
      {"comments and CR LF", ";; okuri-ari entries.\r\n;x\r\nk /a\\5/\r\n", "k", {{5, "a"}}},
      {"a space after the count continues the word", "k /a\\3 b/\n", "k", {{3, "ab"}}},
      {"trail byte 0x5C is text",
       "\x95\x5c /\x95\x5c\x8e\xa6\\2/\n",
       "\x95\x5c",
       {{2, "\x95\x5c\x8e\xa6"}}},
      {"trail byte 0x2F is text", "k /\x81/\\2/\n", "k", {{2, "\x81/"}}},
      {"a huge count saturates, then meets the ceiling",
       "k /a\\99999999999999/\n",
       "k",
       {{65535, "a"}}},
      {"no empty readings", " /a\\2/\n", "", {}},
      {"a comment without LF at the end", "k /a/\n;x", "k", {{1, "a"}}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh dictionary for each case keeps counts for the shared reading k from adding up across
    // cases.
    TLearningDictionary dictionary;
    load(dictionary, c.file);
    EXPECT_EQ(wordsOf(dictionary, c.reading), c.words);
  }
}

TEST(LearningDictionaryTest, SearchGivesWordsInCountOrder) {
  TLearningDictionary dictionary;
  load(dictionary, sj("かんじ /幹事\\1/漢字\\3/\n"));
  EXPECT_EQ(utf(dictionary.search(sj("かんじ"))), utf(sjList({"漢字", "幹事"})));
  // かん is only the beginning of かんじ; a search needs the whole reading.
  EXPECT_TRUE(dictionary.search(sj("かん")).empty());
}

TEST(LearningDictionaryTest, AddWordCountsAndMovesBehindEqualCounts) {
  TLearningDictionary dictionary;
  dictionary.addWord("r", "a", 3);
  dictionary.addWord("r", "b", 3);
  dictionary.addWord("r", "c", 2);
  dictionary.addWord("r", "d", 2);
  dictionary.addWord("r", "c", 1);  // 3: behind a and b
  EXPECT_EQ(wordsOf(dictionary, "r"), (Words{{3, "a"}, {3, "b"}, {3, "c"}, {2, "d"}}));
  dictionary.addWord("r", "e", 2);  // new words go behind their count
  dictionary.addWord("r", "b", 0);  // same count, yet it moves behind the others of 3
  EXPECT_EQ(wordsOf(dictionary, "r"), (Words{{3, "a"}, {3, "c"}, {3, "b"}, {2, "d"}, {2, "e"}}));
  // An empty reading or an empty word is ignored, so r stays the only entry.
  dictionary.addWord("", "w", 1);
  dictionary.addWord("r2", "", 1);
  EXPECT_EQ(dictionary.getEntries().size(), 1u);
}

TEST(LearningDictionaryTest, CountsStopAtTheCeiling) {
  TLearningDictionary dictionary;
  dictionary.setAttribute("maxcount", "10");
  dictionary.addWord("r", "a", 8);
  dictionary.addWord("r", "b", 10);
  dictionary.addWord("r", "a", 5);  // 13 becomes 10, behind b
  // Unlike the addition of 0 in the test above, this one must not move the word: b would otherwise
  // land behind a, which has just reached 10.
  dictionary.addWord("r", "b", 1);  // at the ceiling: stays first
  dictionary.addWord("r", "c", 4000000000u);
  EXPECT_EQ(wordsOf(dictionary, "r"), (Words{{10, "b"}, {10, "a"}, {10, "c"}}));
}

TEST(LearningDictionaryTest, CeilingOfOneOrZeroFreezesOrder) {
  // With 1, a starts at the ceiling, so adding to it later changes neither its count nor its
  // place, and b's 5 is cut to 1 and gives it no lead. With 0, words are still stored, each with
  // count 0.
  for (uint32_t ceiling : {1u, 0u}) {
    SCOPED_TRACE(ceiling);
    TLearningDictionary dictionary;
    dictionary.setAttribute("MaxCount", std::to_string(ceiling));
    dictionary.addWord("r", "a", 1);
    dictionary.addWord("r", "b", 5);
    dictionary.addWord("r", "a", 1);
    dictionary.addWord("r", "c", 1);
    EXPECT_EQ(wordsOf(dictionary, "r"), (Words{{ceiling, "a"}, {ceiling, "b"}, {ceiling, "c"}}));
  }
}

TEST(LearningDictionaryTest, MaxcountValues) {
  // Leading spaces are skipped and digits are taken up to the first other character. If no digit
  // stands there, as with a sign, the default 65535 holds. A number too large for 32 bits becomes
  // the largest 32-bit value instead of wrapping round.
  const std::pair<const char*, uint32_t> cases[] = {{"  42xyz", 42},
                                                    {"7", 7},
                                                    {"", 65535},
                                                    {"abc", 65535},
                                                    {"-1", 65535},
                                                    {"+5", 65535},
                                                    {"99999999999", 4294967295u}};
  for (const auto& [value, ceiling] : cases) {
    TLearningDictionary dictionary;
    dictionary.setAttribute("maxcount", value);
    EXPECT_EQ(dictionary.getMaxCount(), ceiling) << '"' << value << '"';
  }
  TLearningDictionary other;
  other.setAttribute("Maxcount", "3");  // names are compared exactly
  EXPECT_EQ(other.getMaxCount(), 65535u);
}

TEST(LearningDictionaryTest, MaxcountBeforeTheFileCapsItsCountsAfterOnlyLaterUses) {
  const std::string file = "r /a\\50/b\\5/\n";
  TLearningDictionary before;
  before.setAttribute("maxcount", "9");
  load(before, file);
  EXPECT_EQ(wordsOf(before, "r"), (Words{{9, "a"}, {5, "b"}}));

  TLearningDictionary after;
  load(after, file);
  // Setting the ceiling leaves stored counts alone: a keeps 50 until its next addition brings it
  // down to 9, while b goes from 5 to 6 as usual.
  after.setAttribute("maxcount", "9");
  EXPECT_EQ(wordsOf(after, "r"), (Words{{50, "a"}, {5, "b"}}));
  after.addWord("r", "a", 1);
  after.addWord("r", "b", 1);
  EXPECT_EQ(wordsOf(after, "r"), (Words{{9, "a"}, {6, "b"}}));
}

TEST(LearningDictionaryTest, WriteFormat) {
  TLearningDictionary empty;
  EXPECT_EQ(saved(empty), ";; okuri-ari entries.\n;; okuri-nasi entries.\n");

  TLearningDictionary dictionary;
  dictionary.addWord(sj("かんじ"), sj("幹事"), 1);
  dictionary.addWord(sj("かんじ"), sj("漢字"), 3);
  dictionary.addWord("b", "x", 1);
  dictionary.addWord("\xe0\x40", "y", 1);  // unsigned order: after every ASCII and 0x82 reading
  dictionary.addWord("ab", "z", 1);
  // 漢字 leads its line with 3 although 幹事 was added first. The lines follow the bytes of the
  // readings: ab, b, 0x82, 0xE0.
  EXPECT_EQ(saved(dictionary),
            ";; okuri-ari entries.\n;; okuri-nasi entries.\n"
            "ab /z\\1/\nb /x\\1/\n" +
                sj("かんじ /漢字\\3/幹事\\1/\n") + "\xe0\x40 /y\\1/\n");
}

TEST(LearningDictionaryTest, WhatIsWrittenReadsBackTheSame) {
  TLearningDictionary dictionary;
  dictionary.setAttribute("maxcount", "1000");
  // 評 has no count and so starts at 1, and カナ carries an explicit 0. The last reading has a line
  // feed as its trail byte, which must not be taken for the end of the line.
  load(dictionary, sj("ひょう /表\\2/票\\2/評/\nかな /仮名\\999/カナ\\0/\n") + "\x82\n /a;b\\7/\n");
  dictionary.addWord(sj("ひょう"), sj("表"), 1);
  ASSERT_EQ(wordsOf(dictionary, sj("ひょう")).front(),
            (TLearningDictionary::CountedWord{3, sj("表")}));

  TLearningDictionary reloaded;
  reloaded.setAttribute("maxcount", "1000");
  load(reloaded, saved(dictionary));
  EXPECT_EQ(reloaded.getEntries(), dictionary.getEntries());
  EXPECT_EQ(saved(reloaded), saved(dictionary));
}

TEST(LearningDictionaryTest, PairsTheFormatCannotHoldAreLeftOutOfTheFile) {
  // Written as they are, each of these would read back as other, wrong entries.
  const std::pair<std::string, std::string> unfit[] = {
      {"1/2", "x"}, {"a b", "x"}, {";c", "x"},   {"e\x82", "x"},  // readings
      {"k", "1/2"}, {"k", "a b"}, {"k", "a\\b"}, {"k", "y\x82"},  // words
  };
  TLearningDictionary dictionary;
  for (const auto& pair : unfit) dictionary.addWord(pair.first, pair.second, 1);
  // The same reading k also has three unfit words, so this checks that leaving a word out does not
  // cost the reading its good ones.
  dictionary.addWord("k", sj("表"), 2);  // 0x95 0x5C: the backslash byte is a trail byte
  dictionary.addWord(sj("ひょう"), "and/or", 1);

  TLearningDictionary reloaded;
  load(reloaded, saved(dictionary));
  // ひょう had only an unfit word, so it gets no line at all.
  EXPECT_EQ(saved(reloaded), ";; okuri-ari entries.\n;; okuri-nasi entries.\n" +
                                 std::string("k /") + sj("表") + "\\2/\n");
}

}  // namespace
}  // namespace Tsumiki

namespace Tsumiki {
namespace {

// Reading a file gives the table that adding its pairs one by one gives, in the same order,
// also on top of words already there and with a ceiling.
TEST(LearningTableTest, ReadingAFileEqualsAddingItsPairsInOrder) {
  // The fixed seed makes each run use the same data, so a failure can be repeated.
  std::mt19937 random(7);
  // The low ceilings are reached after a few additions, which brings in the rule that words at the
  // ceiling keep their place.
  for (uint32_t ceiling : {65535u, 4u, 1u, 0u}) {
    SCOPED_TRACE(ceiling);
    TLearningTable read;
    TLearningTable added;
    for (int i = 0; i < 30; ++i) {  // already learnt
      // Few readings and words make repeats frequent. The text below draws from four readings, so
      // r3 is new there while r0 to r2 may already hold words.
      const std::string reading = "r" + std::to_string(random() % 3);
      const std::string word = "w" + std::to_string(random() % 12);
      const uint32_t count = random() % 4;
      read.addWord(reading, word, count, ceiling);
      added.addWord(reading, word, count, ceiling);
    }
    std::string text;
    for (int line = 0; line < 40; ++line) {
      const std::string reading = "r" + std::to_string(random() % 4);
      text += reading + " /";
      // n can be 0, which leaves a line with a reading and no words; it must add nothing.
      for (int i = 0, n = int(random() % 6); i < n; ++i) {
        const std::string word = "w" + std::to_string(random() % 12);
        const uint32_t count = random() % 6;
        // A drawn 5 stands for a word written without a count, which the model adds as 1; 0 to 4
        // are written out.
        text += word + (count == 5 ? "" : "\\" + std::to_string(count)) + "/";
        added.addWord(reading, word, count == 5 ? 1 : count, ceiling);
      }
      text += "\n";
    }
    read.readText(text, ceiling);
    // Equality covers the order of the words as well as their counts, and the text is printed so
    // that a mismatch can be traced.
    EXPECT_EQ(read.entries, added.entries) << text;
  }
}

}  // namespace
}  // namespace Tsumiki
