// The learning dictionary (element "learningdictionary"): words chosen per reading, counted.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "conversion/base_dictionary.h"
#include "conversion/learning_table.h"

namespace Tsumiki {

class TLearningSaver;

// Remembers how often each word was chosen for a reading; `search` answers most used first,
// equal counts oldest first. Counts never exceed `maxCount`; nothing is ever evicted. Read
// from its file while "href" is handled; saved by save() and, while words are learnt, by a
// TLearningSaver in the background (see learning_saver.h). Used from one thread.
class TLearningDictionary : public TBaseDictionary {
 public:
  // (count, word), kept sorted by count, descending; equal counts in insertion order.
  using CountedWord = TLearningTable::CountedWord;
  using WordList = TLearningTable::WordList;

  TLearningDictionary();
  ~TLearningDictionary() override;

  // "href": sets the file path (resolveHref) and reads it; "maxcount"/"MaxCount": the ceiling.
  void setAttribute(std::string name, std::string value) override;
  std::vector<std::string> search(std::string reading) override;

  // Records `count` more uses of `word` for `reading`; an empty reading or word is ignored.
  void addWord(std::string reading, std::string word, uint32_t count);
  // Saves to the path now (see TLearningFile for how: under NAME.lock, merging another
  // writer's words, atomic replacement, NAME.bak, NAME.unsaved for words that cannot reach the
  // file). What failed goes to stderr in one line naming the file. No path: nothing. False
  // when words were not saved to the file; they are then kept (NAME.unsaved, or in memory for
  // the next dictionary of the same file in the process).
  bool save();
  // How many save() calls of the process failed; a tool's exit status reports it.
  static int saveFailures();

  // Adds the entries of learning-dictionary text (SKK files read too, every word counting 1).
  void read(std::istream& in);
  // Reads a file without taking it as the save path; false when it cannot be read.
  bool loadFile(const std::string& file);
  // The save format: two comment lines, then one line per reading in ascending order.
  void write(std::ostream& out) const;

  uint32_t getMaxCount() const { return maxCount; }
  const std::string& getPath() const { return path; }
  const std::map<std::string, WordList>& getEntries() const { return table.entries; }

 private:
  void readText(const std::string& bytes);

  uint32_t maxCount = 0xFFFF;
  TLearningTable table;
  std::string path;
  std::unique_ptr<TLearningSaver> saver;  // once there is a path
};

}  // namespace Tsumiki
