// The table behind a learning dictionary: words per reading with their use counts, how the
// file's text adds to it and how it is written back.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Tsumiki {

// The first lines of every learning file this tool writes.
constexpr const char kLearningHeader[] = ";; okuri-ari entries.\n;; okuri-nasi entries.\n";

// Readings in ascending byte order; the words of a reading sorted by count, descending, equal
// counts in the order they got that count. Not thread-safe.
class TLearningTable {
 public:
  // (count, word)
  using CountedWord = std::pair<uint32_t, std::string>;
  using WordList = std::vector<CountedWord>;
  using Entries = std::map<std::string, WordList>;

  // Records `count` more uses of `word` for `reading`, counts never above `maxCount`: a new
  // word goes behind the words of its count; a word that gets a new count moves behind the
  // words of that count; a word at the ceiling stays. Empty readings or words are ignored.
  void addWord(std::string reading, std::string word, uint32_t count, uint32_t maxCount);

  // Adds the pairs of learning-dictionary text (SKK text too, every word counting 1), as
  // addWord of each pair in file order would, in n log n for n pairs.
  void readText(const std::string& bytes, uint32_t maxCount);

  // The pairs of learning text in file order, each with its count (1 where none is written),
  // as readText takes them; counts are not yet held to a ceiling.
  static void forEachPair(
      const std::string& bytes,
      const std::function<void(const std::string&, const std::string&, uint32_t)>& pair);

  // Two comment lines, then one line per reading in ascending order; pairs the format cannot
  // hold are left out.
  void write(std::ostream& out) const;
  std::string text() const;

  Entries entries;
};

// Leading decimal digits of `text` from `start`, saturating at 2^32-1; false when none.
bool parseCount(const std::string& text, size_t start, uint32_t& value);

}  // namespace Tsumiki
