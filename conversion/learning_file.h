// The file side of a learning dictionary: loading it, and saving without losing what another
// writer, an unreadable file, a failed disk or a reload would otherwise cost.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "conversion/learning_table.h"
#include "text/file_system.h"

namespace Tsumiki {

// One use recorded by the dictionary: addWord(reading, word, count, maxCount).
struct TLearningChange {
  std::string reading;
  std::string word;
  uint32_t count;
  uint32_t maxCount;
};

// Keeps the table as last read from or written to the file, and the changes made here since.
// Saving (all of it under FILE.lock, taken with a bounded wait, so that processes sharing the
// file take turns):
// - the file is read again when it changed since (another writer), and the changes made here
//   are added to that version: every writer's words and counts add up. A version that lost
//   words since this process last had it (cut short by a kill, emptied) is said so in a line,
//   and the words it lost are kept;
// - the file is replaced safely (replaceFile); where its folder takes no new file it is written
//   in place, after a journal of the new contents is written in this user's private folder, so
//   that a kill half way is completed by the next load or save;
// - NAME.bak keeps the previous file, refreshed at most once a day, or when the new file would
//   be less than half the old one's size;
// - words that cannot reach the file (it could not be read, it is no learning dictionary, it
//   is a link planted in a shared folder, the disk refused) go to NAME.unsaved (added to what
//   it holds; in this user's private folder when the file's folder is open to all), which the
//   next save of the file takes in and removes. Words that reach neither stay for the next
//   save, and when this object goes they are kept for the process: the next TLearningFile of
//   the same file takes them in (a reload of the configuration);
// - every file written for NAME takes NAME's permissions;
// - a path that is no regular file (FIFO, device, directory) is neither read nor written.
// Messages are single lines, "FILE: what failed: reason". Not thread-safe.
class TLearningFile {
 public:
  explicit TLearningFile(std::string path);
  ~TLearningFile();  // keeps words not saved for the next TLearningFile of the same file
  TLearningFile(const TLearningFile&) = delete;
  TLearningFile& operator=(const TLearningFile&) = delete;

  // Reads the file, a NAME.unsaved and the words an earlier object of the process could not
  // save into `table`. Returns a line to report when the file exists but is not used (empty
  // otherwise).
  std::string load(TLearningTable& table, uint32_t maxCount);

  // Applies changes the dictionary made, in order.
  void apply(const std::vector<TLearningChange>& changes);
  // Whether there are words the file may not have yet.
  bool hasChanges() const { return changed; }

  struct Result {
    bool ok = true;
    std::vector<std::string> lines;  // what to tell the user, one line each
  };
  Result save();

  const std::string& path() const { return file; }

  // How long a save waits for another process's turn; for all files of the process.
  static void setLockWait(std::chrono::milliseconds wait);

 private:
  enum State { Usable, Unreadable, Special, Refused, Foreign };
  // Where the words that cannot reach the file go; empty (with `error`) when nowhere.
  // `make`: the private folder they may need is made when missing.
  std::string unsavedPath(bool make, std::string& error) const;
  std::string journalPath(bool make, std::string& error) const;
  // Reads the file again (when another writer changed it); false with a line when it cannot.
  bool catchUp(const FileStamp& now, Result& result);
  // Completes an in-place write that a kill interrupted; the lock is held.
  void finishJournal(Result& result);
  // Writes in place after a journal of `contents`; `absorbed` (a NAME.unsaved whose words
  // `contents` holds) goes once the journal is written.
  FileSave writeThroughJournal(const std::string& contents, const std::string& absorbed);
  // Writes the pending words to NAME.unsaved; `why` starts the line that says so.
  void park(const std::string& why, Result& result);
  void keepBackup(const FileStamp& old, const std::string& newContents);
  // The permissions of NAME.bak and NAME.unsaved: NAME's.
  uint32_t copyMode() const;
  uint32_t unsavedMode(const std::string& unsaved) const;

  std::string file;    // as configured
  std::string target;  // where its links lead
  State state = Usable;
  std::string reason;
  TLearningTable base;                   // the file as last read or written
  FileStamp known;                       // of that version
  std::vector<TLearningChange> pending;  // changes the file does not hold yet
  uint32_t loadMaxCount = 0xFFFF;
  bool changed = false;
  // NAME.unsaved's lock, held from the first need of it to the end of a save.
  bool lockUnsaved(const std::string& unsaved);
  FileLock unsavedLock;
  std::string parkError;  // why it could not be had
};

}  // namespace Tsumiki
