// The file system side of the dictionaries: whole-file reads and safe replacement.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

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

// readDictionaryFile for callers that only care whether the bytes came.
bool readWholeFile(const std::string& path, std::string& contents);

struct FileSave {
  bool ok = false;
  std::string error;   // on failure: one line, "FILE: what failed: reason"
  std::string notice;  // on success by a detour (written in place): one line saying so
  FileStamp stamp;     // of the file written (ok only)
};

// Replaces the file at `path` with `contents` through a temporary file in the same directory
// (written, fsynced, renamed over it), so the old file survives any failure intact. A
// symbolic link is followed, also a dangling one: the link stays, its target is written.
// Where the directory refuses the temporary file or the rename (read-only directory, a file
// mounted on its own), the file is written in place instead (truncated, written, fsynced) and
// `notice` says so. A path that names something other than a regular file is not touched.
// Leftover temporary files of earlier, killed saves of the same file are removed after a
// successful save.
FileSave replaceFile(const std::string& path, const std::string& contents);

// As above, for callers that only want the error line.
bool replaceFile(const std::string& path, const std::string& contents, std::string& error);

// The path a link chain ends at, whether or not that file exists; `path` when it is no link.
std::string followLinks(const std::string& path);

}  // namespace Tsumiki
