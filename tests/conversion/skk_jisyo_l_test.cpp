// SKK-JISYO.L (Shift_JIS, converted at build time) read by the dictionary, checked against a
// plain line-by-line parse of the same file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "conversion/skk_dictionary.h"
#include "text/cp932.h"

#ifndef SKK_JISYO_L
#error SKK_JISYO_L must name the Shift_JIS dictionary
#endif

namespace Tsumiki {
namespace {

TEST(SkkJisyoLTest, EveryOkuriNasiReadingGivesTheCandidatesOfItsLines) {
  std::ifstream file(SKK_JISYO_L, std::ios::binary);
  ASSERT_TRUE(file) << "cannot open " << SKK_JISYO_L;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  const std::string text = bytes.str();

  // "reading /c1/c2/" lines after the okuri-nasi heading. The reader drops a "/" inside a
  // reading (so "/." is found as ".", after the candidates of ".") and a space inside a
  // candidate ("#0 件" is stored as "#0件"); the plain parse does the same. Neither byte occurs
  // as the second byte of a Shift_JIS character.
  std::map<std::string, std::vector<std::string>> expected;
  std::istringstream lines(text);
  std::string line;
  bool okuriNasi = false;
  size_t lineCount = 0;
  while (std::getline(lines, line)) {
    if (line.rfind(";; okuri-nasi entries.", 0) == 0) okuriNasi = true;
    if (!okuriNasi || line.empty() || line[0] == ';') continue;
    ++lineCount;
    size_t space = line.find(" /");
    ASSERT_NE(space, std::string::npos) << line;
    std::string reading = line.substr(0, space);
    reading.erase(std::remove(reading.begin(), reading.end(), '/'), reading.end());
    auto& candidates = expected[reading];
    std::string candidate;
    for (size_t i = space + 2; i < line.size(); ++i) {
      if (line[i] == '/') {
        candidates.push_back(candidate);
        candidate.clear();
      } else if (line[i] != ' ') {
        candidate += line[i];
      }
    }
  }
  EXPECT_EQ(lineCount, 159791u);

  TSkkDictionary dictionary;
  dictionary.load(text);
  size_t mismatches = 0;
  for (const auto& [reading, candidates] : expected) {
    auto found = dictionary.search(reading);
    if (found != candidates && ++mismatches <= 5)
      ADD_FAILURE() << cp932ToUtf8Escaped(reading) << ": " << found.size() << " candidates, "
                    << candidates.size() << " expected";
  }
  EXPECT_EQ(mismatches, 0u);
  EXPECT_GT(dictionary.readingCount(), expected.size());  // the okuri-ari ones as well
}

TEST(SkkJisyoLTest, KnownEntries) {
  TSkkDictionary dictionary;
  ASSERT_TRUE(dictionary.loadFile(SKK_JISYO_L));
  auto kanji = dictionary.search(*utf8ToCp932("かんじ"));
  ASSERT_GE(kanji.size(), 2u);
  EXPECT_EQ(cp932ToUtf8Escaped(kanji[0]), "漢字");
  EXPECT_EQ(cp932ToUtf8Escaped(kanji[1]), "幹事;manager");         // annotation kept
  EXPECT_FALSE(dictionary.search(*utf8ToCp932("おくr")).empty());  // okuri-ari, stored as is
  EXPECT_TRUE(dictionary.search(*utf8ToCp932("かん じ")).empty());
}

}  // namespace
}  // namespace Tsumiki
