#include "conversion/dictionary_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

namespace Tsumiki {
namespace {

// Temporary files are "NAME" + kMark + six mkstemp characters; older versions used
// "NAME." + six characters, which only a leftover's contents tell from a user's file.
constexpr const char kMark[] = ".tsumiki-save.";
constexpr const char kOurHeader[] = ";; okuri-ari entries.\n;; okuri-nasi entries.\n";
// A temporary this much older than our own save cannot be another writer's save in progress.
constexpr int64_t kLeftoverAgeNs = 10'000'000'000;

std::string directoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int64_t nowNs() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

FileStamp stampFrom(const struct stat& info) {
  FileStamp stamp;
  stamp.exists = true;
  stamp.device = info.st_dev;
  stamp.inode = info.st_ino;
  stamp.size = info.st_size;
  stamp.modifiedNs = int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  return stamp;
}

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

bool writeAll(int fd, const std::string& contents) {
  const char* data = contents.data();
  size_t left = contents.size();
  while (left > 0) {
    ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

bool mkstempChars(const std::string& text) {
  for (char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool startsWithOurHeader(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  char head[sizeof kOurHeader - 1];
  ssize_t got = ::read(fd, head, sizeof head);
  ::close(fd);
  return got == ssize_t(sizeof head) && std::memcmp(head, kOurHeader, sizeof head) == 0;
}

// Removes what killed saves of `path` left behind: only our own names, only regular files,
// only those last written well before `startNs`, the start of the save that just succeeded.
void removeLeftovers(const std::string& path, int64_t startNs) {
  const std::string directory = directoryOf(path);
  const std::string base = baseOf(path);
  DIR* dir = ::opendir(directory.c_str());
  if (!dir) return;
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() <= base.size() || name.compare(0, base.size(), base) != 0) continue;
    const std::string tail = name.substr(base.size());
    const bool ours = tail.size() == sizeof kMark - 1 + 6 &&
                      tail.compare(0, sizeof kMark - 1, kMark) == 0 &&
                      mkstempChars(tail.substr(sizeof kMark - 1));
    const bool older = tail.size() == 7 && tail[0] == '.' && mkstempChars(tail.substr(1));
    if (!ours && !older) continue;
    const std::string full = directory + "/" + name;
    struct stat info;
    if (::lstat(full.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (stampFrom(info).modifiedNs > startNs - kLeftoverAgeNs) continue;
    if (older && !startsWithOurHeader(full)) continue;
    ::unlink(full.c_str());
  }
  ::closedir(dir);
}

// Truncates and rewrites the file itself, for directories that take no new file. If the write
// fails half way, the old contents are put back as well as can be.
bool writeInPlace(const std::string& path, const std::string& contents, const char*& step,
                  int& code) {
  std::string old;
  readWholeFile(path, old);
  int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return code = errno, step = "opening the file to write it in place", false;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    code = errno ? errno : EINVAL, step = "opening the file to write it in place";
    ::close(fd);
    return false;
  }
  bool ok = true;
  if (::ftruncate(fd, 0) != 0) {
    code = errno, step = "truncating the file", ok = false;
  } else if (!writeAll(fd, contents)) {
    code = errno, step = "writing the file in place", ok = false;
  } else if (::fsync(fd) != 0) {
    code = errno, step = "syncing the file", ok = false;
  }
  if (!ok && ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, old)) {
    ::fsync(fd);
  }
  if (::close(fd) != 0 && ok) code = errno, step = "closing the file", ok = false;
  return ok;
}

// Errors after which writing in place is worth trying: the directory, not the disk, refused.
bool directoryRefused(int code) {
  return code == EACCES || code == EPERM || code == EROFS || code == EBUSY || code == EXDEV;
}

}  // namespace

bool FileStamp::operator==(const FileStamp& other) const {
  if (exists != other.exists) return false;
  return !exists || (device == other.device && inode == other.inode && size == other.size &&
                     modifiedNs == other.modifiedNs);
}

FileStamp stampOf(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return FileStamp();
  return stampFrom(info);
}

std::string followLinks(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    std::vector<char> target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 2);
    ssize_t got = ::readlink(current.c_str(), target.data(), target.size() - 1);
    if (got < 0) return current;
    std::string next(target.data(), static_cast<size_t>(got));
    current = next[0] == '/' ? next : directoryOf(current) + "/" + next;
  }
  return current;
}

FileRead readDictionaryFile(const std::string& path, std::string& contents) {
  FileRead result;
  auto failed = [&](FileRead::Status status, std::string reason) {
    result.status = status;
    result.reason = std::move(reason);
    return result;
  };
  // Look before opening: opening some devices already does something.
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return failed(FileRead::Missing, std::strerror(errno));
    return failed(FileRead::Failed, std::strerror(errno));
  }
  if (!S_ISREG(info.st_mode)) return failed(FileRead::NotRegular, kindOf(info.st_mode));
  // O_NONBLOCK: should it have become a FIFO since, opening must still not wait for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return failed(errno == ENOENT ? FileRead::Missing : FileRead::Failed, std::strerror(errno));
  }
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int code = errno;
    ::close(fd);
    if (code) return failed(FileRead::Failed, std::strerror(code));
    return failed(FileRead::NotRegular, kindOf(info.st_mode));
  }
  std::string bytes;
  if (info.st_size > 0) bytes.reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  while (true) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      ::close(fd);
      return failed(FileRead::Failed, std::strerror(code));
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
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
  // A symbolic link stays one, even a dangling one: the file it points to is written.
  const std::string path = followLinks(name);
  auto fail = [&](const char* step, int code) {
    result.error = name + ": " + step + " failed: " + std::strerror(code);
    return result;
  };

  struct stat old;
  const bool existed = ::stat(path.c_str(), &old) == 0;
  if (existed && !S_ISREG(old.st_mode)) {
    result.error = name + ": not saved: it is " + kindOf(old.st_mode);
    return result;
  }
  // Keep the old file's permissions; a new file gets the usual ones.
  mode_t mode = 0;
  if (existed) {
    mode = old.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  std::string pattern = path + kMark + "XXXXXX";
  std::vector<char> temporaryName(pattern.begin(), pattern.end());
  temporaryName.push_back('\0');
  int code = 0;
  const char* step = nullptr;
  int fd = ::mkstemp(temporaryName.data());
  if (fd < 0 && errno == ENOENT) {
    // The first save under a folder that does not exist yet (~/.local/share/tsumikifude/).
    std::error_code made;
    std::filesystem::create_directories(directoryOf(path), made);
    std::copy(pattern.begin(), pattern.end(), temporaryName.begin());
    fd = made ? -1 : ::mkstemp(temporaryName.data());
    if (made) errno = made.value();
  }
  if (fd < 0) {
    code = errno, step = "creating a temporary file";
  } else {
    const std::string temporary(temporaryName.data());
    struct stat written;
    if (::fchmod(fd, mode) != 0) {
      code = errno, step = "setting permissions";
    } else if (!writeAll(fd, contents)) {
      code = errno, step = "writing";
    } else if (::fsync(fd) != 0) {
      code = errno, step = "syncing";
    } else if (::fstat(fd, &written) != 0) {
      code = errno, step = "syncing";
    }
    if (::close(fd) != 0 && !step) code = errno, step = "closing";
    if (!step && ::rename(temporary.c_str(), path.c_str()) != 0) {
      code = errno, step = "renaming the temporary file";
    }
    if (step) {
      ::unlink(temporary.c_str());
    } else {
      result.stamp = stampFrom(written);
    }
  }

  if (step && existed && directoryRefused(code)) {
    // The directory will not take our file; the file itself may still be writable.
    const std::string detour = std::string(step) + " failed: " + std::strerror(code);
    step = nullptr;
    if (!writeInPlace(path, contents, step, code)) return fail(step, code);
    result.notice = name + ": " + detour + "; wrote the file in place";
    result.stamp = stampOf(path);
  } else if (step) {
    return fail(step, code);
  } else {
    // Make the rename itself durable; failing here loses nothing, the new file is in place.
    int directory = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
      ::fsync(directory);
      ::close(directory);
    }
  }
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
