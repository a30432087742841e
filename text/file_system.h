// The file system side of the dictionaries, the configuration and the learning save: every call
// that touches the disk for them is behind this interface, made by file_system_posix.cpp or
// file_system_win32.cpp (what both share is in file_system.cpp). What a file holds is the
// caller's business.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace Tsumiki {

// What identifies one version of a file: another writer's save changes at least one of these.
struct FileStamp {
  bool exists = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modifiedNs = 0;
  bool operator==(const FileStamp& other) const;
  bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// The stamp of the file `path` names now (links followed); exists is false when there is none.
FileStamp stampOf(const std::string& path);

struct FileRead {
  enum Status {
    Read,        // `contents` holds the file
    Missing,     // no such file (a dangling link counts as missing)
    Failed,      // it exists but could not be read; `reason` says why
    NotRegular,  // a FIFO, device, directory...: never opened for reading, never replaced
  };
  Status status = Missing;
  std::string reason;  // one phrase, for Failed and NotRegular
  FileStamp stamp;     // of the file read (Read only)
};

// Reads the file at `path` whole. Only regular files are read: anything else is answered
// NotRegular without blocking (a FIFO with no writer, a terminal) or reading without end
// (/dev/zero). `contents` is set only on Read.
FileRead readDictionaryFile(const std::string& path, std::string& contents);

// Whether `path` (links followed) is a regular file or nothing: what may be locked and written.
bool regularOrMissing(const std::string& path);

// readDictionaryFile for callers that only care whether the bytes came.
bool readWholeFile(const std::string& path, std::string& contents);

// Where the chain of symbolic links from `path` ends, whether or not that file exists
// (`path` when it is no link). The chain is not followed past a link that the kernel's
// protected_symlinks rule would not follow either: one in a sticky folder that everyone may
// write, owned by neither the folder's owner nor this user. `refusal` then says so, and
// `target` is that link.
struct LinkChain {
  std::string target;
  std::string refusal;
};
LinkChain resolveLinks(const std::string& path);
// resolveLinks(path).target, for callers that trust the path.
std::string followLinks(const std::string& path);

// The permission bits for a file written for `path` (the file itself, its copies, its
// temporary file): those of `path` when it exists, without set-id bits; for a new file the
// umask's, but no more than owner read and write when the folder is open to no one else.
uint32_t modeFor(const std::string& path);

// Whether users other than the owner may create files in the folder of `path`.
bool folderOpenToAll(const std::string& path);

// This user's own folder for files that must not lie in a shared place
// ($XDG_STATE_HOME/tsumikifude, else ~/.local/state/tsumikifude), made (0700) when missing
// and `make`. Empty, with `error` set, when there is none that no one else can write.
std::string privateFolder(bool make, std::string& error);

// This user's folder for files that can be made again ($XDG_CACHE_HOME/tsumikifude, else
// ~/.cache/tsumikifude), made (0700) when missing and `make`. Empty, with `error` set, when
// there is none that no one else can write, and always on Windows.
std::string cacheFolder(bool make, std::string& error);

struct FileSave {
  bool ok = false;
  std::string error;           // on failure: one line, "FILE: what failed: reason"
  std::string notice;          // on success by a detour (written in place): one line saying so
  FileStamp stamp;             // of the file written (ok only)
  bool folderRefused = false;  // failed because the folder takes no new file or rename
  // After a replaceFile: files beside it named as older versions' temporaries were ("NAME."
  // and six letters or digits), regular, last written well before this save. Only what they
  // hold tells them from a user's own file, so the caller that knows its files removes them.
  // None on Windows, where no older version ran.
  std::vector<std::string> olderLeftovers;
};

// Replaces the file `path` (links are not followed: resolve them first) with `contents`
// through a temporary file in the same folder, created with `mode`, written, flushed and
// renamed over it, so the old file survives any failure intact. Missing folders are made,
// open to no one else. A path naming something other than a regular file is not touched.
// Leftover temporary files of earlier, killed saves of the same file are removed.
FileSave replaceFile(const std::string& path, const std::string& contents, uint32_t mode);

// Writes `contents` over the file itself, for folders that take no new file: written from the
// start over the old bytes, flushed, and only then cut to its length, so the file never holds
// fewer bytes than before. A failed write puts the old contents back as well as it can.
// `beforeWriting`, when given, runs once the file is open for writing, before its first byte
// changes; when it returns false (with a line in `error`) nothing is written.
FileSave writeInPlace(const std::string& path, const std::string& contents,
                      const std::function<bool(std::string& error)>& beforeWriting = nullptr);

// replaceFile for tools: links followed (a link stays a link), the file's own mode kept, and
// written in place (`notice` says so) where the folder refuses the temporary file.
FileSave replaceFile(const std::string& path, const std::string& contents);
bool replaceFile(const std::string& path, const std::string& contents, std::string& error);

// Removes the file `path` names (a link itself, not its target); false when it did not go.
bool removeFile(const std::string& path);

// An exclusive lock between processes (and between the objects of one process) on a file,
// taken on "FILE.lock" beside it; where the folder takes no new file, on the file itself.
// Released when the object goes.
class FileLock {
 public:
  FileLock() = default;
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  // Waits at most `wait` for the lock of `path`; a lock file that must be made gets `mode`.
  // On failure the lock is not held and `error` is one line saying why.
  static FileLock take(const std::string& path, uint32_t mode, std::chrono::milliseconds wait,
                       std::string& error);
  bool held() const { return handle != -1; }

 private:
  enum class Try { Locked, Busy, Failed };
  // The bounded wait of take on every system: asks `tryLock` (which words `reason` when it
  // fails) every 5 ms until it answers Locked or Failed or `wait` has passed; false, with
  // `error` one line naming the file `locked`, unless it was Locked.
  static bool waitFor(const std::function<Try(std::string& reason)>& tryLock,
                      const std::string& locked, std::chrono::milliseconds wait,
                      std::string& error);
  intptr_t handle = -1;
};

}  // namespace Tsumiki
