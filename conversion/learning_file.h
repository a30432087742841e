// The file side of a learning dictionary: loading it, and saving without losing what another
// writer, an unreadable file or a failed disk would otherwise cost.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "conversion/dictionary_file.h"
#include "conversion/learning_table.h"

namespace Tsumiki {

// One use recorded by the dictionary: addWord(reading, word, count, maxCount).
struct TLearningChange {
  std::string reading;
  std::string word;
  uint32_t count;
  uint32_t maxCount;
};

// Keeps a replica of the table as it should be on disk: the file as last read or written,
// plus the changes applied since. Saving:
// - the file is replaced safely (replaceFile); NAME.bak keeps the previous file, refreshed at
//   most once a day, or when the new file would be less than half the old one's size;
// - when the file changed since it was read or written (another writer), it is read again and
//   the changes made here since are added to it: other writers' pairs are kept;
// - a file that exists but could not be read at load is never saved over: the words go to
//   NAME.unsaved (added to what it holds), which the next successful load takes in and the
//   save after it removes;
// - a path that is no regular file (FIFO, device, directory) is neither read nor written.
// Messages are single lines, "FILE: what failed: reason". Not thread-safe.
class TLearningFile {
 public:
  explicit TLearningFile(std::string path);

  // Reads the file, and a NAME.unsaved beside it, into `table` and into the replica. Returns
  // a line to report when the file exists but is not used (empty otherwise).
  std::string load(TLearningTable& table, uint32_t maxCount);

  // Applies changes the dictionary made, in order, to the replica.
  void apply(const std::vector<TLearningChange>& changes);
  // Whether the replica holds words the file may not have yet.
  bool hasChanges() const { return changed; }

  struct Result {
    bool ok = true;
    std::vector<std::string> lines;  // what to tell the user, one line each
  };
  Result save();

  const std::string& path() const { return file; }
  const TLearningTable& replica() const { return table; }

 private:
  enum State { Usable, Unreadable, Special };
  std::string unsavedPath() const { return file + ".unsaved"; }
  // Writes `target` from the replica, first merging another writer's version of it.
  bool writeMerged(const std::string& target, FileStamp& known, bool keepBackup, Result& result);
  void keepBackup(const std::string& target, const std::string& newContents);

  std::string file;
  State state = Usable;
  std::string reason;
  TLearningTable table;
  std::vector<TLearningChange> sinceKnown;  // changes the file on disk may not hold yet
  FileStamp known;                          // the main file as last read or written
  FileStamp knownUnsaved;                   // NAME.unsaved as last written here
  FileStamp recoveredUnsaved;               // NAME.unsaved as taken in at load
  uint32_t loadMaxCount = 0xFFFF;
  bool changed = false;
  bool written = false;
};

}  // namespace Tsumiki
