// The part of the file system module that is the same on every system; the system calls are in
// file_system_posix.cpp and file_system_win32.cpp.
#include "text/file_system.h"

#include <thread>

namespace Tsumiki {

bool FileStamp::operator==(const FileStamp& other) const {
  if (exists != other.exists) return false;
  return !exists || (device == other.device && inode == other.inode && size == other.size &&
                     modifiedNs == other.modifiedNs);
}

std::string followLinks(const std::string& path) { return resolveLinks(path).target; }

bool readWholeFile(const std::string& path, std::string& contents) {
  return readDictionaryFile(path, contents).status == FileRead::Read;
}

FileSave replaceFile(const std::string& name, const std::string& contents) {
  const std::string path = followLinks(name);
  FileSave saved = replaceFile(path, contents, modeFor(path));
  if (saved.ok || !saved.folderRefused || !stampOf(path).exists) return saved;
  // The folder will not take our file; the file itself may still be writable.
  const std::string detour = saved.error;
  saved = writeInPlace(path, contents);
  if (saved.ok) saved.notice = detour + "; wrote the file in place";
  return saved;
}

bool replaceFile(const std::string& path, const std::string& contents, std::string& error) {
  FileSave saved = replaceFile(path, contents);
  if (!saved.ok) error = saved.error;
  return saved.ok;
}

FileLock::FileLock(FileLock&& other) noexcept : handle(other.handle) { other.handle = -1; }

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  std::swap(handle, other.handle);
  return *this;
}

bool FileLock::waitFor(const std::function<Try(std::string& reason)>& tryLock,
                       const std::string& locked, std::chrono::milliseconds wait,
                       std::string& error) {
  // A writer stopped while it holds the lock must not hold this one forever.
  const auto until = std::chrono::steady_clock::now() + wait;
  while (true) {
    std::string reason;
    switch (tryLock(reason)) {
      case Try::Locked:
        return true;
      case Try::Failed:
        error = locked + ": locking failed: " + reason;
        return false;
      case Try::Busy:
        break;
    }
    if (std::chrono::steady_clock::now() >= until) {
      const std::string spoken = wait.count() % 1000 == 0
                                     ? std::to_string(wait.count() / 1000) + " s"
                                     : std::to_string(wait.count()) + " ms";
      error = locked + ": another program has held this lock for " + spoken;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace Tsumiki
