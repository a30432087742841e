#include "conversion/learning_file.h"

#include <chrono>
#include <cstdio>

namespace Tsumiki {
namespace {

constexpr int64_t kDayNs = 24LL * 3600 * 1'000'000'000;

int64_t nowNs() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

void changesOf(const TLearningTable& table, uint32_t maxCount,
               std::vector<TLearningChange>& changes) {
  for (const auto& [reading, words] : table.entries) {
    for (const auto& [count, word] : words) changes.push_back({reading, word, count, maxCount});
  }
}

}  // namespace

TLearningFile::TLearningFile(std::string path) : file(std::move(path)) {}

std::string TLearningFile::load(TLearningTable& into, uint32_t maxCount) {
  loadMaxCount = maxCount;
  std::string bytes;
  FileRead read = readDictionaryFile(file, bytes);
  if (read.status == FileRead::NotRegular) {
    state = Special;
    return file + ": not read: it is " + read.reason + "; learnt words will not be saved";
  }
  if (read.status == FileRead::Failed) {
    state = Unreadable;
    reason = read.reason;
    return file + ": cannot read: " + reason + "; it will not be saved over, learnt words go to " +
           unsavedPath();
  }
  if (read.status == FileRead::Read) {
    into.readText(bytes, maxCount);
    known = read.stamp;
  }
  // Words an earlier run could not save over this file: taken in, and gone once saved.
  std::string unsaved;
  FileRead recovered = readDictionaryFile(unsavedPath(), unsaved);
  if (recovered.status == FileRead::Read) {
    TLearningTable words;
    words.readText(unsaved, maxCount);
    into.readText(unsaved, maxCount);
    changesOf(words, maxCount, sinceKnown);
    recoveredUnsaved = recovered.stamp;
    changed = true;
  }
  table = into;
  return std::string();
}

void TLearningFile::apply(const std::vector<TLearningChange>& changes) {
  if (changes.empty()) return;
  changed = true;
  if (state == Special) return;  // never written: nothing to keep for it
  for (const TLearningChange& change : changes) {
    table.addWord(change.reading, change.word, change.count, change.maxCount);
    sinceKnown.push_back(change);
  }
}

TLearningFile::Result TLearningFile::save() {
  Result result;
  switch (state) {
    case Special:
      if (changed) {
        result.ok = false;
        result.lines.push_back(file + ": not saved: it is not a regular file");
      }
      break;
    case Unreadable:
      if (!changed) break;
      result.ok = false;
      if (writeMerged(unsavedPath(), knownUnsaved, false, result)) {
        result.lines.push_back(file + ": not saved over, as it could not be read (" + reason +
                               "); learnt words are in " + unsavedPath());
      }
      break;
    case Usable:
      if (!writeMerged(file, known, true, result)) break;
      written = true;
      if (recoveredUnsaved.exists && stampOf(unsavedPath()) == recoveredUnsaved) {
        std::remove(unsavedPath().c_str());
        recoveredUnsaved = FileStamp();
      }
      break;
  }
  return result;
}

bool TLearningFile::writeMerged(const std::string& target, FileStamp& knownStamp, bool backup,
                                Result& result) {
  const FileStamp now = stampOf(target);
  if (now != knownStamp) {
    // Another writer was here: its version, plus what was learnt here since.
    std::string bytes;
    FileRead again = readDictionaryFile(target, bytes);
    if (again.status == FileRead::Read) {
      TLearningTable merged;
      merged.readText(bytes, loadMaxCount);
      for (const TLearningChange& c : sinceKnown)
        merged.addWord(c.reading, c.word, c.count, c.maxCount);
      table = std::move(merged);
    } else if (again.status != FileRead::Missing) {
      result.ok = false;
      result.lines.push_back(target + ": changed since it was read, and reading it again failed: " +
                             again.reason + "; not saved");
      return false;
    }
  }
  const std::string contents = table.text();
  if (backup && now.exists) keepBackup(target, contents);
  FileSave saved = replaceFile(target, contents);
  if (!saved.ok) {
    result.ok = false;
    result.lines.push_back(saved.error);
    return false;
  }
  if (!saved.notice.empty()) result.lines.push_back(saved.notice);
  knownStamp = saved.stamp;
  sinceKnown.clear();
  changed = false;
  return true;
}

void TLearningFile::keepBackup(const std::string& target, const std::string& newContents) {
  const std::string backup = followLinks(target) + ".bak";
  const FileStamp old = stampOf(target);
  const FileStamp kept = stampOf(backup);
  const bool shrinking = int64_t(newContents.size()) * 2 < old.size;
  if (kept.exists && nowNs() - kept.modifiedNs < kDayNs && !shrinking) return;
  std::string bytes;
  if (readDictionaryFile(target, bytes).status != FileRead::Read) return;
  // Best effort: a directory that takes no new file gets no copy, and the save goes on.
  replaceFile(backup, bytes);
}

}  // namespace Tsumiki
