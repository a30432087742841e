/*
 * Reads, replaces, overwrites and locks files through the Win32 wide calls. A save goes from a
 * flushed temporary file beside the target, through ReplaceFileW or MoveFileExW, to a fresh stamp
 * and the removal of old temporaries; writeInPlace instead changes the open file and keeps its old
 * bytes in memory to put back. Readers and writers share openShared, whose sharing flags let other
 * processes replace a file while it is open here. Win32 errors travel as DWORD codes and become
 * text at the end, so GetLastError has to be read before a cleanup call such as CloseHandle can
 * change it.
 */
#ifdef _WIN32
// Paths are UTF-8, as hrefs resolve (resolveHref); the wide calls take them converted, so that
// Japanese names work whatever the ANSI code page.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "text/file_system.h"
#include "text/wide_text_win32.h"

namespace Tsumiki {
namespace {

// Stands between the file's name and six random characters. replaceFile builds names with it and
// removeLeftovers searches by it, so temporaries made with another mark would no longer be found.
constexpr const char kMark[] = ".tsumiki-save.";
// A temporary this much older than our own save cannot be another writer's save in progress.
constexpr int64_t kLeftoverAgeNs = 10'000'000'000;
// FILETIME counts 100 ns from 1601; the stamps count ns from 1970.
constexpr int64_t kEpochDifference = 116444736000000000LL;

std::wstring widen(const std::string& text) { return wideFromUtf8(text); }

// Wine's ReplaceFileW refuses a path that does not start with its drive (ERROR_DIRECTORY).
std::wstring fullPath(const std::string& path) {
  const std::wstring wide = widen(path);
  // Asked with no buffer, the call returns the size needed including the final NUL; the second
  // call returns the length without it.
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return wide;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  // A length not below `size` means the full path grew between the two calls, for instance by a
  // change of current directory; the path as given is used then.
  if (length == 0 || length >= size) return wide;
  full.resize(length);
  return full;
}

// In the C library's words, as on Linux ("No such file or directory").
std::string reasonOf(DWORD code) { return win32ErrorText(code); }

std::string directoryOf(const std::string& path) {
  // Either separator counts: "C:\dict\a.txt" gives "C:\dict", "C:\a.txt" gives "C:", and a bare
  // name gives ".".
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

int64_t nsOf(const FILETIME& time) {
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  const int64_t ticks = (int64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  // One second after the start of 1970 is kEpochDifference + 10,000,000 ticks, which gives
  // 1,000,000,000 ns.
  return (ticks - kEpochDifference) * 100;
}

int64_t nowNs() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return nsOf(now);
}

FileStamp stampFrom(const BY_HANDLE_FILE_INFORMATION& info) {
  FileStamp stamp;
  stamp.exists = true;
  // Volume serial number and file index together tell one file from another, as device and inode
  // do on POSIX.
  stamp.device = info.dwVolumeSerialNumber;
  stamp.inode = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  stamp.size = (int64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  stamp.modifiedNs = nsOf(info.ftLastWriteTime);
  return stamp;
}

// Opens `path` with everyone else still free to read, write, rename or delete it.
HANDLE openShared(const std::string& path, DWORD access, DWORD disposition, DWORD flags = 0) {
  return CreateFileW(widen(path).c_str(), access,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL | flags, nullptr);
}

// The first code is for a missing last component, the second for a missing folder on the way to
// it.
bool isMissing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

bool writeAll(HANDLE file, const std::string& contents) {
  size_t done = 0;
  while (done < contents.size()) {
    // WriteFile counts in a DWORD, so a size_t length has to be cut into pieces: 2.5 MiB goes out
    // as 1, 1 and 0.5 MiB. Empty contents write nothing and succeed.
    const DWORD chunk = DWORD(std::min<size_t>(contents.size() - done, 1 << 20));
    DWORD written = 0;
    if (!WriteFile(file, contents.data() + done, chunk, &written, nullptr)) return false;
    done += written;
  }
  return true;
}

// Straight into `bytes`, grown to the file's size at once: a dictionary is megabytes, and every
// regrowth costs page faults (under Wine far more than on Linux).
bool readAll(HANDLE file, std::string& bytes) {
  // Both callers pass an empty string. When the size is unknown or zero the buffer starts at 64
  // KiB, and reading goes on until ReadFile returns 0 bytes, so the size is a first guess and not
  // a limit.
  LARGE_INTEGER size{};
  size_t want = 1 << 16;
  if (GetFileSizeEx(file, &size) && size.QuadPart > 0) want = size_t(size.QuadPart) + 1;
  size_t used = 0;
  while (true) {
    // There must be room left before each read: a request for 0 bytes would return 0 and pass for
    // the end of the file.
    if (bytes.size() - used < (1 << 16) && used + 1 >= want) want = (used + 1) * 2;
    if (bytes.size() < want) bytes.resize(want);
    const DWORD chunk = DWORD(std::min<size_t>(bytes.size() - used, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(file, &bytes[used], chunk, &got, nullptr)) return false;
    if (got == 0) break;
    used += got;
  }
  // Drops the unused zero bytes after the data.
  bytes.resize(used);
  return true;
}

// Returns 0 or a Win32 error code. Parents are made first: for "C:\a\b" it goes up to "C:\a", then
// makes the folders on the way back.
DWORD makeFolders(const std::string& directory) {
  const DWORD attributes = GetFileAttributesW(widen(directory).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES)
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : ERROR_DIRECTORY;
  const std::string parent = directoryOf(directory);
  // Stops the climb at a drive such as "C:", at "." and at a leading separator.
  if (parent != directory && parent.size() > 2) {
    if (DWORD code = makeFolders(parent)) return code;
  }
  // An existing folder is no error here, as another process may have made it since the look above.
  if (!CreateDirectoryW(widen(directory).c_str(), nullptr) &&
      GetLastError() != ERROR_ALREADY_EXISTS)
    return GetLastError();
  return 0;
}

// Codes that lead to a detour: through `folderRefused` the shared replaceFile turns to
// writeInPlace, and FileLock::take locks the file itself. A full disk is not among them and stays
// a plain failure.
bool directoryRefused(DWORD code) {
  return code == ERROR_ACCESS_DENIED || code == ERROR_WRITE_PROTECT ||
         code == ERROR_SHARING_VIOLATION || code == ERROR_NOT_SAME_DEVICE;
}

void removeLeftovers(const std::string& path, int64_t startNs) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(widen(path + kMark + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  const std::string folder = directoryOf(path);
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    // A temporary last written 3 s before this save began is kept, one written 11 s before is
    // deleted.
    if (nsOf(found.ftLastWriteTime) > startNs - kLeftoverAgeNs) continue;
    // The search returns bare names, so the folder is put back in front. A failed delete is
    // ignored and the next save tries again.
    DeleteFileW((widen(folder) + L"\\" + found.cFileName).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

FileStamp stampOf(const std::string& path) {
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a directory, so a directory gets a
  // stamp too.
  HANDLE file = openShared(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (file == INVALID_HANDLE_VALUE) return FileStamp();
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  return ok ? stampFrom(info) : FileStamp();
}

// The kernel follows links itself, and none of the POSIX rule about shared folders applies.
LinkChain resolveLinks(const std::string& path) {
  LinkChain chain;
  chain.target = path;
  return chain;
}

// Windows keeps permissions in the folder's inherited ACL, which every new file takes; a
// replaced file keeps its own (ReplaceFileW).
uint32_t modeFor(const std::string&) { return 0600; }

bool folderOpenToAll(const std::string&) { return false; }

std::string privateFolder(bool make, std::string& error) {
  const char* local = std::getenv("LOCALAPPDATA");
  if (!local || !local[0]) return error = "no LOCALAPPDATA folder", std::string();
  const std::string folder = std::string(local) + "\\TsumikiFude";
  // Without `make` the name is returned without looking at the disk, so the folder may not exist.
  if (DWORD code = make ? makeFolders(folder) : 0) {
    return error = folder + ": " + reasonOf(code), std::string();
  }
  return folder;
}

std::string cacheFolder(bool, std::string& error) {
  error = "no dictionary cache on Windows";
  return std::string();
}

FileRead readDictionaryFile(const std::string& path, std::string& contents) {
  FileRead result;
  auto failed = [&](FileRead::Status status, std::string reason) {
    result.status = status;
    result.reason = std::move(reason);
    return result;
  };
  const DWORD attributes = GetFileAttributesW(widen(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    return failed(isMissing(code) ? FileRead::Missing : FileRead::Failed, reasonOf(code));
  }
  // Answered before opening, because CreateFileW without backup semantics refuses a directory with
  // an access error, which would come out as Failed.
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return failed(FileRead::NotRegular, "a directory");
  HANDLE file = openShared(path, GENERIC_READ, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    return failed(isMissing(code) ? FileRead::Missing : FileRead::Failed, reasonOf(code));
  }
  // Device names such as NUL can be opened like files; reading from a console could wait without
  // end.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return failed(FileRead::NotRegular, "not a regular file");
  }
  BY_HANDLE_FILE_INFORMATION info;
  std::string bytes;
  // The stamp's data is taken before the bytes, so a write during the read leaves the stamp older
  // than the file and a later comparison shows the change.
  if (!GetFileInformationByHandle(file, &info) || !readAll(file, bytes)) {
    const DWORD code = GetLastError();
    CloseHandle(file);
    return failed(FileRead::Failed, reasonOf(code));
  }
  CloseHandle(file);
  contents = std::move(bytes);
  result.status = FileRead::Read;
  result.stamp = stampFrom(info);
  return result;
}

bool regularOrMissing(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(widen(path).c_str());
  // Other failures, such as denied access, give false, and replaceFile then refuses the save.
  if (attributes == INVALID_FILE_ATTRIBUTES) return isMissing(GetLastError());
  return !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

FileSave replaceFile(const std::string& path, const std::string& contents, uint32_t) {
  FileSave result;
  const int64_t started = nowNs();
  auto fail = [&](const char* step, DWORD code) {
    result.error = path + ": " + step + " failed: " + reasonOf(code);
    result.folderRefused = directoryRefused(code);
    return result;
  };
  if (!regularOrMissing(path)) {
    result.error = path + ": not saved: it is not a regular file";
    return result;
  }
  // Picks the final step: ReplaceFileW needs a file to replace, while MoveFileExW serves a new
  // name.
  const bool existed = stampOf(path).exists;
  std::mt19937 random(std::random_device{}());
  const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  DWORD code = 0;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = path + kMark;
    // `sizeof letters` is 63 with the final NUL; taking 1 off keeps the index within the 62
    // characters.
    for (int i = 0; i < 6; ++i) temporary += letters[random() % (sizeof letters - 1)];
    // CREATE_NEW fails when the name is taken, so another writer's temporary is not overwritten;
    // that failure alone leads to another name, up to 100 in all.
    file = openShared(temporary, GENERIC_WRITE, CREATE_NEW);
    code = GetLastError();
    if (file == INVALID_HANDLE_VALUE && code == ERROR_PATH_NOT_FOUND) {
      if (DWORD made = makeFolders(directoryOf(path))) return fail("making its folder", made);
      file = openShared(temporary, GENERIC_WRITE, CREATE_NEW);
      code = GetLastError();
    }
    if (file == INVALID_HANDLE_VALUE && code != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) return fail("creating a temporary file", code);
  const char* step = nullptr;
  if (!writeAll(file, contents)) {
    code = GetLastError(), step = "writing";
  } else if (!FlushFileBuffers(file)) {
    code = GetLastError(), step = "syncing";
  }
  // Closed before the swap, which opens the temporary by name. `code` already holds any earlier
  // error.
  CloseHandle(file);
  // ReplaceFileW keeps the old file's permissions, attributes and identity in the folder.
  if (!step && existed &&
      !ReplaceFileW(fullPath(path).c_str(), fullPath(temporary).c_str(), nullptr,
                    REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    code = GetLastError(), step = "replacing the file";
  }
  // MOVEFILE_REPLACE_EXISTING covers a file that appeared after `existed` was taken.
  if (!step && !existed &&
      !MoveFileExW(widen(temporary).c_str(), widen(path).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    code = GetLastError(), step = "renaming the temporary file";
  }
  if (step) {
    DeleteFileW(widen(temporary).c_str());
    return fail(step, code);
  }
  result.stamp = stampOf(path);
  removeLeftovers(path, started);
  result.ok = true;
  return result;
}

FileSave writeInPlace(const std::string& path, const std::string& contents,
                      const std::function<bool(std::string& error)>& beforeWriting) {
  FileSave result;
  auto fail = [&](const char* step, DWORD code) {
    result.error = path + ": " + step + " failed: " + reasonOf(code);
    return result;
  };
  HANDLE file = openShared(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE)
    return fail("opening the file to write it in place", GetLastError());
  // The whole old file is held in memory until the write has succeeded.
  std::string old;
  if (GetFileType(file) != FILE_TYPE_DISK || !readAll(file, old)) {
    const DWORD code = GetLastError();
    CloseHandle(file);
    return fail("reading the file before writing it in place", code);
  }
  // The callback's line goes straight into `result.error`, and `ok` stays false.
  if (beforeWriting && !beforeWriting(result.error)) {
    CloseHandle(file);
    return result;
  }
  auto putAt0 = [&](const std::string& bytes) {
    LARGE_INTEGER start{}, end{};
    // With 100 old bytes and 60 new ones, bytes 0 to 59 are overwritten and flushed, then the end
    // moves to 60.
    end.QuadPart = LONGLONG(bytes.size());
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return false;
    if (!writeAll(file, bytes) || !FlushFileBuffers(file)) return false;
    // Only now, with the new bytes on the disk, is what is left of the old ones cut off.
    return SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file) &&
           FlushFileBuffers(file);
  };
  DWORD code = 0;
  const bool ok = putAt0(contents);
  if (!ok) {
    // Saved before the old bytes go back, since that second write can change the last error; its
    // own outcome is not reported.
    code = GetLastError();
    putAt0(old);
  }
  BY_HANDLE_FILE_INFORMATION info;
  // A failed query does not fail the save: the stamp then keeps `exists` false.
  if (ok && GetFileInformationByHandle(file, &info)) result.stamp = stampFrom(info);
  CloseHandle(file);
  if (!ok) return fail("writing the file in place", code);
  result.ok = true;
  return result;
}

bool removeFile(const std::string& path) { return DeleteFileW(widen(path).c_str()) != 0; }

FileLock::~FileLock() {
  // A moved-from lock holds -1, so each handle is closed once. The ".lock" file stays on disk.
  if (handle != -1) CloseHandle(reinterpret_cast<HANDLE>(handle));  // releases the lock
}

FileLock FileLock::take(const std::string& path, uint32_t, std::chrono::milliseconds wait,
                        std::string& error) {
  const std::string name = path + ".lock";
  // OPEN_ALWAYS takes an existing lock file or makes one, and opening excludes nobody; LockFileEx
  // below does that. It can set a last error on success too, so `code` counts only with an invalid
  // handle.
  HANDLE file = openShared(name, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
  DWORD code = GetLastError();
  if (file == INVALID_HANDLE_VALUE && code == ERROR_PATH_NOT_FOUND &&
      makeFolders(directoryOf(path)) == 0) {
    file = openShared(name, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
    code = GetLastError();
  }
  std::string locked = name;
  if (file == INVALID_HANDLE_VALUE && directoryRefused(code)) {
    // A folder that takes no new file: the file itself, which is then written in place.
    file = openShared(path, GENERIC_READ, OPEN_EXISTING);
    // waitFor's messages then name the file really locked; if this open fails too, the error below
    // still gives the reason for the ".lock" file.
    locked = path;
  }
  if (file == INVALID_HANDLE_VALUE) {
    error = name + ": cannot be made or opened to lock the file: " + reasonOf(code);
    return FileLock();
  }
  const bool held = waitFor(
      [&](std::string& reason) {
        // Zeroed, it sets offset 0, and the length passed is 1: all takers contend for the same
        // first byte, which may be locked even in an empty file.
        OVERLAPPED whole{};
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole))
          return Try::Locked;
        const DWORD failure = GetLastError();
        // Busy sends waitFor round again after its pause. LOCKFILE_FAIL_IMMEDIATELY keeps the call
        // from blocking past `wait`.
        if (failure == ERROR_LOCK_VIOLATION) return Try::Busy;
        reason = reasonOf(failure);
        return Try::Failed;
      },
      locked, wait, error);
  if (!held) {
    // No FileLock owns the handle yet, so it is closed by hand.
    CloseHandle(file);
    return FileLock();
  }
  FileLock lock;
  lock.handle = reinterpret_cast<intptr_t>(file);
  return lock;
}

}  // namespace Tsumiki
#endif  // _WIN32
