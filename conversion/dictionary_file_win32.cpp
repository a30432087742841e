// The dictionaries' files on Windows: names in UTF-8 opened through wide-character paths, the
// replacement written to a temporary file beside the old one, flushed, and moved over it.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "conversion/dictionary_file.h"
#include "conversion/wide_text_win32.h"

namespace Tsumiki {
namespace {

// Temporary files are "NAME" + kMark + six characters, as on Linux.
constexpr const wchar_t kMark[] = L".tsumiki-save.";
// A temporary this much older than our own save cannot be another writer's save in progress.
constexpr int64_t kLeftoverAgeNs = 10'000'000'000;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class THandle {
 public:
  explicit THandle(HANDLE h) : handle(h) {}
  ~THandle() {
    if (valid()) CloseHandle(handle);
  }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  bool valid() const { return handle != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle; }
  bool close() {
    const bool ok = CloseHandle(handle) != 0;
    handle = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE handle;
};

int64_t nanosecondsOf(const FILETIME& time) {
  const uint64_t ticks = uint64_t(time.dwHighDateTime) << 32 | time.dwLowDateTime;
  return static_cast<int64_t>(ticks) * 100;  // since 1601; only compared with each other
}

int64_t nowNs() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return nanosecondsOf(now);
}

FileStamp stampFrom(const BY_HANDLE_FILE_INFORMATION& info) {
  FileStamp stamp;
  stamp.exists = true;
  stamp.device = info.dwVolumeSerialNumber;
  stamp.inode = uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  stamp.size = static_cast<int64_t>(uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow);
  stamp.modifiedNs = nanosecondsOf(info.ftLastWriteTime);
  return stamp;
}

bool isMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool writeAll(HANDLE file, const std::string& contents) {
  const char* data = contents.data();
  size_t left = contents.size();
  while (left > 0) {
    const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteFile(file, data, chunk, &written, nullptr)) return false;
    data += written;
    left -= written;
  }
  return true;
}

std::wstring directoryOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

// Removes what killed saves of `path` left behind: only our own names, only files last written
// well before `startNs`, the start of the save that just succeeded.
void removeLeftovers(const std::wstring& path, int64_t startNs) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((path + kMark + L"??????").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  const std::wstring directory = directoryOf(path);
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (nanosecondsOf(found.ftLastWriteTime) > startNs - kLeftoverAgeNs) continue;
    DeleteFileW((directory + L"\\" + found.cFileName).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// Writes over the file itself and cuts it to length at the end, for folders that take no new
// file: no moment leaves less than the old contents on disk.
bool writeInPlace(const std::wstring& path, const std::string& contents, const char*& step,
                  DWORD& code) {
  THandle file(CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid())
    return code = GetLastError(), step = "opening the file to write it in place", false;
  if (!writeAll(file.get(), contents))
    return code = GetLastError(), step = "writing the file in place", false;
  if (!SetEndOfFile(file.get())) return code = GetLastError(), step = "truncating the file", false;
  if (!FlushFileBuffers(file.get())) return code = GetLastError(), step = "syncing the file", false;
  if (!file.close()) return code = GetLastError(), step = "closing the file", false;
  return true;
}

// Errors after which writing in place is worth trying: the folder, not the disk, refused.
bool directoryRefused(DWORD code) {
  return code == ERROR_ACCESS_DENIED || code == ERROR_WRITE_PROTECT ||
         code == ERROR_NOT_SAME_DEVICE || code == ERROR_SHARING_VIOLATION;
}

}  // namespace

bool FileStamp::operator==(const FileStamp& other) const {
  if (exists != other.exists) return false;
  return !exists || (device == other.device && inode == other.inode && size == other.size &&
                     modifiedNs == other.modifiedNs);
}

FileStamp stampOf(const std::string& path) {
  THandle file(CreateFileW(wideFromUtf8(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!file.valid() || !GetFileInformationByHandle(file.get(), &info)) return FileStamp();
  return stampFrom(info);
}

std::string followLinks(const std::string& path) { return path; }

FileRead readDictionaryFile(const std::string& path, std::string& contents) {
  FileRead result;
  auto failed = [&](FileRead::Status status, std::string reason) {
    result.status = status;
    result.reason = std::move(reason);
    return result;
  };
  const std::wstring wide = wideFromUtf8(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return failed(isMissing(error) ? FileRead::Missing : FileRead::Failed, win32ErrorText(error));
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return failed(FileRead::NotRegular, "a directory");
  THandle file(CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    const DWORD error = GetLastError();
    return failed(isMissing(error) ? FileRead::Missing : FileRead::Failed, win32ErrorText(error));
  }
  // A device or a pipe ("NUL", "\\.\pipe\..."): never read.
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file.get()) != FILE_TYPE_DISK)
    return failed(FileRead::NotRegular, "not a regular file");
  if (!GetFileInformationByHandle(file.get(), &info))
    return failed(FileRead::Failed, win32ErrorText(GetLastError()));
  std::string bytes;
  bytes.reserve(static_cast<size_t>(uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow));
  char buffer[65536];
  while (true) {
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr))
      return failed(FileRead::Failed, win32ErrorText(GetLastError()));
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  contents = std::move(bytes);
  result.status = FileRead::Read;
  result.stamp = stampFrom(info);
  return result;
}

bool readWholeFile(const std::string& path, std::string& contents) {
  return readDictionaryFile(path, contents).status == FileRead::Read;
}

FileSave replaceFile(const std::string& name, const std::string& contents) {
  FileSave result;
  const int64_t started = nowNs();
  const std::wstring path = wideFromUtf8(name);
  auto fail = [&](const char* step, DWORD code) {
    result.error = name + ": " + step + " failed: " + win32ErrorText(code);
    return result;
  };
  const DWORD attributes = GetFileAttributesW(path.c_str());
  const bool existed = attributes != INVALID_FILE_ATTRIBUTES;
  if (existed && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    result.error = name + ": not saved: it is a directory";
    return result;
  }

  // A name no other save of this process or another takes at the same time.
  static std::atomic<unsigned> serial{0};
  const unsigned long long unique = (static_cast<unsigned long long>(GetCurrentProcessId()) << 20) ^
                                    (serial++ * 7919u) ^
                                    static_cast<unsigned long long>(started / 1000);
  std::wstring temporary = path + kMark;
  const wchar_t digits[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
  for (int i = 0; i < 6; ++i) temporary += digits[(unique >> (i * 5)) % 36];

  const char* step = nullptr;
  DWORD code = 0;
  auto create = [&] {
    return CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  HANDLE handle = create();
  if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_PATH_NOT_FOUND) {
    // The first save under a folder that does not exist yet.
    std::error_code made;
    std::filesystem::create_directories(std::filesystem::path(directoryOf(path)), made);
    if (!made) handle = create();
  }
  if (handle == INVALID_HANDLE_VALUE) {
    code = GetLastError(), step = "creating a temporary file";
  } else {
    THandle file(handle);
    if (!writeAll(file.get(), contents)) {
      code = GetLastError(), step = "writing";
    } else if (!FlushFileBuffers(file.get())) {
      code = GetLastError(), step = "syncing";
    }
    if (!file.close() && !step) code = GetLastError(), step = "closing";
    if (!step && !MoveFileExW(temporary.c_str(), path.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      code = GetLastError(), step = "renaming the temporary file";
    }
    if (step) DeleteFileW(temporary.c_str());
  }

  if (step && existed && directoryRefused(code)) {
    // The folder will not take our file; the file itself may still be writable.
    const std::string detour = std::string(step) + " failed: " + win32ErrorText(code);
    step = nullptr;
    if (!writeInPlace(path, contents, step, code)) return fail(step, code);
    result.notice = name + ": " + detour + "; wrote the file in place";
  } else if (step) {
    return fail(step, code);
  }
  result.stamp = stampOf(name);
  removeLeftovers(path, started);
  result.ok = true;
  return result;
}

bool replaceFile(const std::string& path, const std::string& contents, std::string& error) {
  FileSave saved = replaceFile(path, contents);
  if (!saved.ok) error = saved.error;
  return saved.ok;
}

}  // namespace Tsumiki
