#include "conversion/learning_saver.h"

#include <atomic>
#include <cstdio>

#include "text/thread_priority.h"

namespace Tsumiki {
namespace {

std::atomic<int64_t> intervalMs{60'000};

}  // namespace

void TLearningSaver::setInterval(std::chrono::milliseconds interval) {
  intervalMs = interval.count();
}

std::chrono::milliseconds TLearningSaver::interval() {
  return std::chrono::milliseconds(intervalMs.load());
}

TLearningSaver::TLearningSaver(std::string path) : file(std::move(path)) {}

TLearningSaver::~TLearningSaver() {
  stopThread();
  // Not saved, but not lost: the file keeps them for the next dictionary of the same file.
  std::lock_guard<std::mutex> lock(fileMutex);
  file.apply(queue);
}

std::string TLearningSaver::load(TLearningTable& table, uint32_t maxCount) {
  std::string line = file.load(table, maxCount);
  // Words taken in from an earlier run's NAME.unsaved are due for saving like new ones.
  if (file.hasChanges() && line.empty()) record(std::string(), std::string(), 0, maxCount);
  return line;
}

void TLearningSaver::record(const std::string& reading, const std::string& word, uint32_t count,
                            uint32_t maxCount) {
  const auto period = interval();
  std::lock_guard<std::mutex> lock(mutex);
  queue.push_back({reading, word, count, maxCount});
  if (period.count() <= 0 || waiting) return;
  waiting = true;
  due = Clock::now() + period;
  if (!thread.joinable()) {
    stopping = false;
    thread = std::thread(&TLearningSaver::run, this);
  } else {
    wake.notify_one();
  }
}

void TLearningSaver::recordText(const std::string& bytes, uint32_t maxCount) {
  TLearningTable words;
  words.readText(bytes, maxCount);
  for (const auto& [reading, list] : words.entries) {
    for (const auto& [count, word] : list) record(reading, word, count, maxCount);
  }
}

void TLearningSaver::run() {
  // Behind the thread that handles keys when both want the processor.
  lowerThisThreadPriority();
  std::unique_lock<std::mutex> lock(mutex);
  while (!stopping) {
    if (!waiting) {
      wake.wait(lock);
      continue;
    }
    if (wake.wait_until(lock, due, [this] { return stopping; })) break;
    std::vector<TLearningChange> changes;
    changes.swap(queue);
    waiting = false;
    lock.unlock();
    saveAndReport(changes);
    lock.lock();
  }
}

void TLearningSaver::stopThread() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  wake.notify_one();
  if (thread.joinable()) thread.join();
  std::lock_guard<std::mutex> lock(mutex);
  stopping = false;
  waiting = false;
}

bool TLearningSaver::saveNow() {
  stopThread();
  std::vector<TLearningChange> changes;
  {
    std::lock_guard<std::mutex> lock(mutex);
    changes.swap(queue);
  }
  return saveAndReport(changes);
}

bool TLearningSaver::saveAndReport(const std::vector<TLearningChange>& changes) {
  std::lock_guard<std::mutex> lock(fileMutex);
  file.apply(changes);
  TLearningFile::Result result = file.save();
  std::string report;
  for (const std::string& line : result.lines) report += "tsumiki: " + line + '\n';
  // A failure that lasts is said once, not at every save.
  if (!report.empty() && report != lastReport) {
    std::fwrite(report.data(), 1, report.size(), stderr);
    std::fflush(stderr);
  }
  lastReport = report;
  return result.ok;
}

}  // namespace Tsumiki
