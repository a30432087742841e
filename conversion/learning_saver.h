// Saving a learning dictionary while it is in use, off the thread that handles the keys.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "conversion/learning_file.h"

namespace Tsumiki {

// What was learnt reaches the disk within one interval (a minute) of the first use since the
// last save, and at most once an interval while learning goes on, so a crash or a power loss
// costs at most the last minute.
//
// The key path must not wait for a save of a large table, so the saver keeps a replica of the
// table (in its TLearningFile) and a thread of its own: the thread that uses the dictionary
// only appends each change to a queue under a mutex held for a push; the saver's thread takes
// the queue, applies it to the replica and writes the file. The replica costs a second copy
// of the table in memory; in exchange nothing is shared with the key path but that queue.
// saveNow() (at exit) stops the thread and saves on the caller's thread, as before.
class TLearningSaver {
 public:
  explicit TLearningSaver(std::string path);
  // Stops the thread; what is not saved yet is kept for the process (see TLearningFile).
  ~TLearningSaver();
  TLearningSaver(const TLearningSaver&) = delete;
  TLearningSaver& operator=(const TLearningSaver&) = delete;

  // Reads the file into `table` (see TLearningFile::load); a line to report, or empty.
  std::string load(TLearningTable& table, uint32_t maxCount);
  // One use, as the dictionary's addWord recorded it. Cheap: no file work on this thread.
  void record(const std::string& reading, const std::string& word, uint32_t count,
              uint32_t maxCount);
  // Every pair of learning text, added as record() would.
  void recordText(const std::string& bytes, uint32_t maxCount);
  // Waits for a save in progress, then saves what is learnt on this thread. False when the
  // words did not reach the file (the lines were reported).
  bool saveNow();

  // The time from the first change to its save; zero turns periodic saving off. For all
  // savers of the process; the default is a minute.
  static void setInterval(std::chrono::milliseconds interval);
  static std::chrono::milliseconds interval();

 private:
  using Clock = std::chrono::steady_clock;
  void run();
  void stopThread();
  // Saves on the calling thread; prints the lines not printed just before.
  bool saveAndReport(const std::vector<TLearningChange>& changes);

  std::mutex fileMutex;  // whoever saves: the thread, saveNow, a display-loss handler
  TLearningFile file;
  std::string lastReport;

  std::mutex mutex;
  std::condition_variable wake;
  std::vector<TLearningChange> queue;
  bool waiting = false;  // a change is queued: a save is due at `due`
  Clock::time_point due;
  bool stopping = false;
  std::thread thread;
};

}  // namespace Tsumiki
