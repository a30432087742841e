// Candidates are read only as far as a choice needs them, and what is offered is exactly what
// reading every list in full would offer.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "conversion/appropriate_word.h"
#include "conversion/base_dictionary.h"
#include "test_support.h"

namespace Tsumiki {
namespace {

using testing::TableDictionary;

// A reading "a" with `size` candidates "w0", "w1", ..., made as they are read; counts them.
class HugeDictionary : public TBaseDictionary {
 public:
  explicit HugeDictionary(std::size_t size) : size(size) {}
  std::vector<std::string> search(std::string reading) override {
    std::vector<std::string> words;
    if (reading != "a") return words;
    for (std::size_t i = 0; i < size; ++i) words.push_back("w" + std::to_string(i));
    read += size;
    return words;
  }
  std::unique_ptr<TCandidateCursor> candidates(const std::string& reading) override {
    return std::make_unique<Cursor>(*this, reading == "a" ? size : 0);
  }
  std::size_t read = 0;

 private:
  class Cursor : public TCandidateCursor {
   public:
    Cursor(HugeDictionary& owner, std::size_t size) : owner(owner), size(size) {}
    bool next(std::string& word) override {
      if (position == size) return false;
      word = "w" + std::to_string(position++);
      ++owner.read;
      return true;
    }

   private:
    HugeDictionary& owner;
    std::size_t size;
    std::size_t position = 0;
  };
  std::size_t size;
};

TEST(CandidateReading, FirstChoicesOfAHugeListReadOnlyThem) {
  constexpr std::size_t kSize = 1000000;
  auto huge = boost::make_shared<HugeDictionary>(kSize);
  TAppropriateWord word;
  word.addChild(huge);
  for (int round = 0; round < 3; ++round) {  // one key after another
    word.clear();
    word.addToken("a");
    for (int i = 0; i < 10; ++i) EXPECT_EQ(word.wordText(i), "w" + std::to_string(i));
  }
  EXPECT_LE(huge->read, 3u * 10);
  // A newer token without candidates: the first choices still come from the huge list.
  word.addToken("b");
  EXPECT_EQ(word.wordText(0), "w0b");
  EXPECT_EQ(word.wordText(9), "w9b");
  EXPECT_LE(huge->read, 3u * 10 + 10);
  // The last candidate is still there, and nothing past it.
  EXPECT_EQ(word.wordText(kSize - 1), "w" + std::to_string(kSize - 1) + "b");
  EXPECT_EQ(word.wordText(kSize), "");
}

// The candidate lists as they are when every list is read in full when its token is added.
class Reference {
 public:
  explicit Reference(std::vector<boost::shared_ptr<TableDictionary>> dictionaries)
      : dictionaries(std::move(dictionaries)) {}

  void addToken(const std::string& token) {
    headword += token;
    entries.insert(entries.begin(), Entry{token, {}});
    for (auto& dictionary : dictionaries) {
      for (const std::string& word : dictionary->search(headword)) add(word);
    }
  }
  // Every choice, newest token first, each followed by the kana typed after its part.
  std::vector<std::string> offered() const {
    std::vector<std::string> texts;
    std::string rest;
    for (const Entry& entry : entries) {
      for (const std::string& word : entry.candidates) texts.push_back(word + rest);
      rest = entry.reading + rest;
    }
    return texts;
  }

 private:
  struct Entry {
    std::string reading;
    std::vector<std::string> candidates;
  };
  void add(const std::string& word) {
    auto& newest = entries.front().candidates;
    for (const std::string& known : newest) {
      if (known == word) return;
    }
    std::string suffix = entries.front().reading;
    for (std::size_t i = 1; i < entries.size(); ++i) {
      auto& list = entries[i].candidates;
      for (auto it = list.begin(); it != list.end();) {
        it = *it + suffix == word ? list.erase(it) : it + 1;
      }
      suffix = entries[i].reading + suffix;
    }
    newest.push_back(word);
  }

  std::vector<boost::shared_ptr<TableDictionary>> dictionaries;
  std::vector<Entry> entries;
  std::string headword;
};

TEST(CandidateReading, OffersWhatFullListsWouldInAnyOrderOfAsking) {
  // Readings and words over a tiny alphabet, so prefixes, repeats and shadowing meet often.
  std::mt19937 random(11);
  auto text = [&](std::size_t most) {
    std::string s;
    for (std::size_t n = 1 + random() % most; n > 0; --n) s += "ab"[random() % 2];
    return s;
  };
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    std::vector<boost::shared_ptr<TableDictionary>> dictionaries;
    TAppropriateWord word;
    for (int d = 0; d < 2; ++d) {
      std::map<std::string, std::vector<std::string>> entries;
      for (int e = 0; e < 12; ++e) {
        auto& list = entries[text(4)];
        for (std::size_t w = random() % 5; w > 0; --w) list.push_back(text(5));
      }
      dictionaries.push_back(boost::make_shared<TableDictionary>(entries));
      word.addChild(dictionaries.back());
    }
    Reference reference(dictionaries);
    for (int t = 0; t < 5; ++t) {
      const std::string token = text(2);
      word.addToken(token);
      reference.addToken(token);
      const std::vector<std::string> expected = reference.offered();
      // Ask for the choices in a random order, some twice, and one past the end.
      std::vector<int> order;
      for (std::size_t i = 0; i <= expected.size(); ++i) order.push_back(static_cast<int>(i));
      std::shuffle(order.begin(), order.end(), random);
      order.push_back(order.front());
      for (int index : order) {
        const std::string want = index < static_cast<int>(expected.size()) ? expected[index] : "";
        ASSERT_EQ(word.wordText(index), want) << "index " << index;
      }
    }
  }
}

}  // namespace
}  // namespace Tsumiki
