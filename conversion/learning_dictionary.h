// The learning dictionary (element "learningdictionary"): words chosen per reading, counted.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "conversion/base_dictionary.h"

namespace Tsumiki {

// Remembers how often each word was chosen for a reading; `search` answers most used first,
// equal counts oldest first. Counts never exceed `maxCount`; nothing is ever evicted. Read
// from its file while "href" is handled, written back only by save(). GUI thread only.
class TLearningDictionary : public TBaseDictionary {
 public:
  // (count, word), kept sorted by count, descending; equal counts in insertion order.
  using CountedWord = std::pair<uint32_t, std::string>;
  using WordList = std::vector<CountedWord>;

  TLearningDictionary();
  ~TLearningDictionary() override;

  // "href": sets the file path (resolveHref) and reads it; "maxcount"/"MaxCount": the ceiling.
  void setAttribute(std::string name, std::string value) override;
  std::vector<std::string> search(std::string reading) override;

  // Records `count` more uses of `word` for `reading`; an empty reading or word is ignored.
  void addWord(std::string reading, std::string word, uint32_t count);
  // Replaces the file at the path atomically (temporary file, fsync, rename). On failure the
  // old file stays intact and one line naming the file goes to stderr. No path: nothing.
  void save();

  // Adds the entries of learning-dictionary text (SKK files read too, every word counting 1).
  void read(std::istream& in);
  // Reads a file without taking it as the save path; false when it cannot be read.
  bool loadFile(const std::string& file);
  // The save format: two comment lines, then one line per reading in ascending order.
  void write(std::ostream& out) const;

  uint32_t getMaxCount() const { return maxCount; }
  const std::string& getPath() const { return path; }
  const std::map<std::string, WordList>& getEntries() const { return entries; }

 private:
  void readText(const std::string& bytes);

  uint32_t maxCount = 0xFFFF;
  std::map<std::string, WordList> entries;
  std::string path;
};

}  // namespace Tsumiki
