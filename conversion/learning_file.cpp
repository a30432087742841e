#include "conversion/learning_file.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string_view>

namespace Tsumiki {
namespace {

constexpr int64_t kDayNs = 24LL * 3600 * 1'000'000'000;
constexpr uint32_t kNoCeiling = 0xFFFFFFFF;

std::atomic<int64_t> lockWaitMs{5000};

int64_t nowNs() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

// replaceFile, and then the leftovers of older versions' killed saves of the same file: those
// that hold what a learning file starts with, not a user's file that happens to be named alike.
FileSave replaceLearningFile(const std::string& path, const std::string& contents, uint32_t mode) {
  FileSave saved = replaceFile(path, contents, mode);
  const std::string_view header = kLearningHeader;
  for (const std::string& leftover : saved.olderLeftovers) {
    std::string bytes;
    if (readDictionaryFile(leftover, bytes).status == FileRead::Read &&
        std::string_view(bytes).substr(0, header.size()) == header)
      removeFile(leftover);
  }
  return saved;
}

// Words that no TLearningFile could save, by the file they belong to, for the next one.
std::mutex carriedMutex;
std::map<std::string, std::vector<TLearningChange>>& carried() {
  static std::map<std::string, std::vector<TLearningChange>> words;
  return words;
}

std::vector<TLearningChange> takeCarried(const std::string& key) {
  std::lock_guard<std::mutex> lock(carriedMutex);
  auto found = carried().find(key);
  if (found == carried().end()) return {};
  std::vector<TLearningChange> words = std::move(found->second);
  carried().erase(found);
  return words;
}

void changesOf(const TLearningTable& table, uint32_t maxCount,
               std::vector<TLearningChange>& changes) {
  for (const auto& [reading, words] : table.entries) {
    for (const auto& [count, word] : words) changes.push_back({reading, word, count, maxCount});
  }
}

void addChanges(TLearningTable& table, const std::vector<TLearningChange>& changes) {
  for (const TLearningChange& c : changes) table.addWord(c.reading, c.word, c.count, c.maxCount);
}

// 0 when the first lines of `bytes` are those of a learning (or SKK) dictionary: comments, or
// a reading, " /" and words ending in "/"; otherwise the number of the first line that is not.
int foreignLine(const std::string& bytes) {
  size_t start = 0;
  for (int line = 1; line <= 8 && start < bytes.size(); ++line) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string text = bytes.substr(start, end - start);
    start = end + 1;
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
    if (text.find('\0') != std::string::npos) return line;
    if (text.empty() || text[0] == ';') continue;
    const size_t words = text.find(" /");
    if (words == 0 || words == std::string::npos || text.back() != '/') return line;
  }
  return 0;
}

// Puts back into `fresh` the pairs of `old` it lost or lowered; returns how many.
int keepLostWords(TLearningTable& fresh, const TLearningTable& old) {
  int lost = 0;
  for (const auto& [reading, words] : old.entries) {
    auto now = fresh.entries.find(reading);
    for (const TLearningTable::CountedWord& pair : words) {
      const uint32_t count = pair.first;
      const std::string& word = pair.second;
      uint32_t has = 0;
      if (now != fresh.entries.end()) {
        auto same = std::find_if(now->second.begin(), now->second.end(),
                                 [&](const auto& other) { return other.second == word; });
        if (same != now->second.end()) has = same->first;
      }
      if (has >= count) continue;
      ++lost;
      fresh.addWord(reading, word, count - has, kNoCeiling);
      now = fresh.entries.find(reading);
    }
  }
  return lost;
}

// A file name that stands for `path` in the private folder.
std::string standIn(const std::string& path) {
  std::string name;
  for (char c : path) {
    if (c == '%')
      name += "%25";
    else if (c == '/')
      name += "%2F";
    else
      name += c;
  }
  if (name.size() > 200)
    name = name.substr(name.size() - 180) + "-" + std::to_string(std::hash<std::string>()(path));
  return name;
}

}  // namespace

void TLearningFile::setLockWait(std::chrono::milliseconds wait) { lockWaitMs = wait.count(); }

TLearningFile::TLearningFile(std::string path) : file(std::move(path)), target(file) {}

TLearningFile::~TLearningFile() {
  if (pending.empty() || state == Special) return;
  std::lock_guard<std::mutex> lock(carriedMutex);
  auto& kept = carried()[target];
  kept.insert(kept.end(), pending.begin(), pending.end());
}

std::string TLearningFile::unsavedPath(bool make, std::string& error) const {
  // In a folder everyone may write, another user could read it or put a file of theirs there.
  // A refused link may lead anywhere, its folder included.
  if (state != Refused && !folderOpenToAll(file)) return file + ".unsaved";
  const std::string folder = privateFolder(make, error);
  return folder.empty() ? folder : folder + "/" + standIn(file) + ".unsaved";
}

std::string TLearningFile::journalPath(bool make, std::string& error) const {
  const std::string folder = privateFolder(make, error);
  return folder.empty() ? folder : folder + "/" + standIn(target) + ".journal";
}

std::string TLearningFile::load(TLearningTable& into, uint32_t maxCount) {
  loadMaxCount = maxCount;
  const LinkChain chain = resolveLinks(file);
  target = chain.target;
  pending = takeCarried(target);
  if (!pending.empty()) changed = true;
  addChanges(into, pending);
  std::string where;
  if (!chain.refusal.empty()) {
    state = Refused;
    reason = chain.refusal;
    const std::string unsaved = unsavedPath(false, where);
    return file + ": not used: it is " + reason + "; learnt words go to " +
           (unsaved.empty() ? "nowhere (" + where + ")" : unsaved);
  }
  // Under the lock: a file being written in place is not read half written. A lock that
  // cannot be had does not stop the reading.
  std::string ignored;
  FileLock lock;
  if (stampOf(target).exists && regularOrMissing(target)) {
    lock = FileLock::take(target, modeFor(target), std::chrono::milliseconds(lockWaitMs), ignored);
  }
  if (lock.held()) {
    Result repaired;
    finishJournal(repaired);
  }
  std::string bytes;
  FileRead read = readDictionaryFile(target, bytes);
  if (read.status == FileRead::NotRegular) {
    state = Special;
    return file + ": not read: it is " + read.reason + "; learnt words will not be saved";
  }
  if (read.status == FileRead::Read) {
    if (int line = foreignLine(bytes)) {
      state = Foreign;
      reason = "line " + std::to_string(line) + " is not a learning dictionary's";
    }
  } else if (read.status == FileRead::Failed) {
    state = Unreadable;
    reason = read.reason;
  }
  if (state != Usable) {
    const std::string unsaved = unsavedPath(false, where);
    const char* what = state == Foreign ? ": not used: " : ": cannot read: ";
    return file + what + reason + "; it will not be saved over, learnt words go to " +
           (unsaved.empty() ? "nowhere (" + where + ")" : unsaved);
  }
  if (read.status == FileRead::Read) {
    into.readText(bytes, maxCount);
    base.readText(bytes, maxCount);
    known = read.stamp;
  }
  // Words an earlier run could not save over this file: shown now, taken in by the next save.
  const std::string unsaved = unsavedPath(false, where);
  std::string kept;
  if (!unsaved.empty() && readDictionaryFile(unsaved, kept).status == FileRead::Read) {
    into.readText(kept, maxCount);
    changed = true;
  }
  return std::string();
}

void TLearningFile::apply(const std::vector<TLearningChange>& changes) {
  if (changes.empty()) return;
  changed = true;
  if (state == Special) return;  // never written: nothing to keep for it
  pending.insert(pending.end(), changes.begin(), changes.end());
}

TLearningFile::Result TLearningFile::save() {
  Result result;
  // Words of this file that an object of the process now gone could not save.
  if (state != Special) {
    std::vector<TLearningChange> orphans = takeCarried(target);
    if (!orphans.empty()) changed = true;
    pending.insert(pending.end(), orphans.begin(), orphans.end());
  }
  if (state == Special) {
    if (changed) {
      result.ok = false;
      result.lines.push_back(file + ": not saved: it is not a regular file");
    }
    return result;
  }
  if (state != Usable && !changed) return result;
  // NAME.unsaved has a lock of its own: a writer that cannot read NAME writes only there.
  // Whoever takes both takes NAME's first.
  std::string where;
  const std::string unsaved = unsavedPath(false, where);
  std::string error;
  FileLock lock;
  if (state == Usable) {
    lock = FileLock::take(target, modeFor(target), std::chrono::milliseconds(lockWaitMs), error);
    if (!lock.held()) {
      result.ok = false;
      result.lines.push_back(file + ": not saved: " + error +
                             "; learnt words are kept for the next save");
      return result;
    }
  }
  // Taken when NAME.unsaved is there to take in, or is to be written: most saves never make
  // its lock file.
  parkError = where;
  struct Release {
    FileLock& lock;
    ~Release() { lock = FileLock(); }
  } release{unsavedLock};
  if (state != Usable) {
    result.ok = false;
    const char* what = state == Unreadable ? "as it could not be read" : "as it is";
    park(file + ": not saved over, " + what + " (" + reason + ")", result);
    return result;
  }

  finishJournal(result);
  const FileStamp now = stampOf(target);
  if (now != known && !catchUp(now, result)) return result;
  // What an earlier failure left in NAME.unsaved goes into this save, and the file there goes.
  std::string kept;
  size_t absorbed = 0;
  if (!unsaved.empty() && stampOf(unsaved).exists && lockUnsaved(unsaved) &&
      readDictionaryFile(unsaved, kept).status == FileRead::Read) {
    TLearningTable words;
    words.readText(kept, loadMaxCount);
    const size_t before = pending.size();
    changesOf(words, loadMaxCount, pending);
    absorbed = pending.size() - before;
  }
  TLearningTable next = base;
  addChanges(next, pending);
  const std::string contents = next.text();
  if (now.exists) keepBackup(now, contents);
  FileSave saved = replaceLearningFile(target, contents, modeFor(target));
  if (!saved.ok && saved.folderRefused && now.exists) {
    // The folder will not take our file; the file itself may still be writable.
    const std::string detour = saved.error;
    saved = writeThroughJournal(contents, absorbed ? unsaved : std::string());
    if (saved.ok) saved.notice = detour + "; wrote the file in place";
  }
  if (!saved.ok) {
    // Words of a NAME.unsaved that is still there stay there, not twice.
    if (absorbed && stampOf(unsaved).exists) pending.resize(pending.size() - absorbed);
    result.ok = false;
    park(saved.error, result);
    return result;
  }
  if (!saved.notice.empty()) result.lines.push_back(saved.notice);
  if (absorbed) removeFile(unsaved);
  base = std::move(next);
  known = saved.stamp;
  pending.clear();
  changed = false;
  return result;
}

bool TLearningFile::catchUp(const FileStamp& now, Result& result) {
  std::string bytes;
  FileRead again = readDictionaryFile(target, bytes);
  if (again.status == FileRead::Missing) return true;  // removed: written again from `base`
  if (again.status != FileRead::Read) {
    result.ok = false;
    park(file + ": changed since it was read, and reading it again failed: " + again.reason,
         result);
    return false;
  }
  if (int line = foreignLine(bytes)) {
    result.ok = false;
    park(file + ": not saved over: it changed since it was read, and its line " +
             std::to_string(line) + " is not a learning dictionary's",
         result);
    return false;
  }
  TLearningTable fresh;
  fresh.readText(bytes, loadMaxCount);
  if (known.exists) {
    if (int lost = keepLostWords(fresh, base)) {
      result.lines.push_back(file + ": " + std::to_string(lost) + " words are missing from it (" +
                             std::to_string(now.size) + " bytes, " + std::to_string(known.size) +
                             " when this program last had it); they are kept");
    }
  }
  base = std::move(fresh);
  return true;
}

void TLearningFile::park(const std::string& why, Result& result) {
  std::string where;
  const std::string unsaved = unsavedPath(false, where);
  if (pending.empty() && !changed) {
    result.lines.push_back(why);
    return;
  }
  if (unsaved.empty() || !lockUnsaved(unsaved)) {
    result.lines.push_back(why + "; learnt words are kept for the next save (" + parkError + ")");
    return;
  }
  std::string kept;
  const FileRead read = readDictionaryFile(unsaved, kept);
  if (read.status != FileRead::Read && read.status != FileRead::Missing) {
    result.lines.push_back(why + "; learnt words are kept for the next save (" + unsaved + ": " +
                           read.reason + ")");
    return;
  }
  TLearningTable words;
  words.readText(kept, loadMaxCount);
  addChanges(words, pending);
  const FileSave saved = replaceLearningFile(unsaved, words.text(), unsavedMode(unsaved));
  if (!saved.ok) {
    result.lines.push_back(why + "; learnt words are kept for the next save (" + saved.error + ")");
    return;
  }
  result.lines.push_back(why + "; learnt words are in " + unsaved);
  pending.clear();
  changed = false;
}

void TLearningFile::finishJournal(Result& result) {
  std::string error;
  const std::string journal = journalPath(false, error);
  std::string intended;
  if (journal.empty() || readDictionaryFile(journal, intended).status != FileRead::Read) return;
  // The file may be cut off half way through that write: what the journal holds goes over it,
  // unless the file already holds all of that.
  std::string now;
  TLearningTable onDisk, written;
  if (readDictionaryFile(target, now).status == FileRead::Read) onDisk.readText(now, kNoCeiling);
  written.readText(intended, kNoCeiling);
  if (keepLostWords(onDisk, written) > 0) {
    const FileSave saved = writeInPlace(target, intended);
    if (!saved.ok) {
      result.lines.push_back(saved.error + " (completing an interrupted save from " + journal +
                             ")");
      return;
    }
    result.lines.push_back(file + ": completed a save that was interrupted, from " + journal);
  }
  removeFile(journal);
}

FileSave TLearningFile::writeThroughJournal(const std::string& contents,
                                            const std::string& absorbed) {
  std::string journal;
  FileSave saved = writeInPlace(target, contents, [&](std::string& error) {
    std::string why;
    journal = journalPath(true, why);
    if (journal.empty()) {
      error = file + ": not written in place: no journal could be kept (" + why + ")";
      return false;
    }
    const FileSave kept = replaceLearningFile(journal, contents, 0600);
    if (!kept.ok) {
      journal.clear();
      error = file + ": not written in place: " + kept.error;
      return false;
    }
    // The journal holds the words of NAME.unsaved now; kept there too they would count twice.
    if (!absorbed.empty()) removeFile(absorbed);
    return true;
  });
  // Written, or put back as it was: either way nothing is left for the journal to complete.
  if (!journal.empty()) removeFile(journal);
  return saved;
}

uint32_t TLearningFile::copyMode() const {
  // The owner must be able to read a copy back, whatever the file allows.
  return modeFor(stampOf(target).exists ? target : file) | 0600;
}

bool TLearningFile::lockUnsaved(const std::string& unsaved) {
  if (!unsavedLock.held()) {
    unsavedLock = FileLock::take(unsaved, unsavedMode(unsaved),
                                 std::chrono::milliseconds(lockWaitMs), parkError);
  }
  return unsavedLock.held();
}

uint32_t TLearningFile::unsavedMode(const std::string& unsaved) const {
  return unsaved.compare(0, file.size(), file) == 0 ? copyMode() : 0600;
}

void TLearningFile::keepBackup(const FileStamp& old, const std::string& newContents) {
  const std::string backup = target + ".bak";
  const FileStamp kept = stampOf(backup);
  const bool shrinking = int64_t(newContents.size()) * 2 < old.size;
  if (kept.exists && nowNs() - kept.modifiedNs < kDayNs && !shrinking) return;
  std::string bytes;
  if (readDictionaryFile(target, bytes).status != FileRead::Read) return;
  // Best effort: a directory that takes no new file gets no copy, and the save goes on.
  replaceLearningFile(backup, bytes, copyMode());
}

}  // namespace Tsumiki
