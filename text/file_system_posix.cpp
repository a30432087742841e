#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "text/file_system.h"
#include "text/program_directory.h"

namespace Tsumiki {
namespace {

// Temporary files are "NAME" + kMark + six mkstemp characters; older versions used
// "NAME." + six characters, which only a leftover's contents tell from a user's file.
constexpr const char kMark[] = ".tsumiki-save.";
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

// Removes what killed saves of `path` left behind: only our own names, only regular files,
// only those last written well before `startNs`, the start of the save that just succeeded.
// Older versions' names are only listed in `older`: their contents tell whether they are ours.
void removeLeftovers(const std::string& path, int64_t startNs, std::vector<std::string>& older) {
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
    const bool olderName = tail.size() == 7 && tail[0] == '.' && mkstempChars(tail.substr(1));
    if (!ours && !olderName) continue;
    const std::string full = directory + "/" + name;
    struct stat info;
    if (::lstat(full.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (stampFrom(info).modifiedNs > startNs - kLeftoverAgeNs) continue;
    if (ours)
      ::unlink(full.c_str());
    else
      older.push_back(full);
  }
  ::closedir(dir);
}

// Errors after which writing in place is worth trying: the directory, not the disk, refused.
bool directoryRefused(int code) {
  return code == EACCES || code == EPERM || code == EROFS || code == EBUSY || code == EXDEV;
}

// Makes the missing folders of `directory`, open to no one else: the learnt words go there.
int makeFolders(const std::string& directory) {
  struct stat info;
  if (::stat(directory.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
  if (errno != ENOENT) return errno;
  const std::string parent = directoryOf(directory);
  if (parent != directory) {
    if (int code = makeFolders(parent)) return code;
  }
  if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  return 0;
}

bool openToAll(const struct stat& folder) { return (folder.st_mode & S_IWOTH) != 0; }

}  // namespace

FileStamp stampOf(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return FileStamp();
  return stampFrom(info);
}

namespace {

// Why the kernel's protected_symlinks rule would not follow the link `link` (lstat `info`);
// empty when it would.
std::string plantedLink(const std::string& link, const struct stat& info) {
  const std::string folder = directoryOf(link);
  struct stat place;
  if (::stat(folder.c_str(), &place) != 0 || !(place.st_mode & S_ISVTX) || !openToAll(place) ||
      info.st_uid == ::geteuid() || info.st_uid == place.st_uid) {
    return std::string();
  }
  return "a symbolic link that user " + std::to_string(info.st_uid) +
         " made in the shared folder " + folder + ", not followed";
}

// The same for the folders on the way to `path`, which the kernel resolves when it is opened.
std::string plantedOnTheWay(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    struct stat info;
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) continue;
    std::string why = plantedLink(folder, info);
    if (!why.empty()) return why;
  }
  return std::string();
}

}  // namespace

LinkChain resolveLinks(const std::string& path) {
  LinkChain chain;
  chain.target = path;
  for (int hops = 0; hops < 40; ++hops) {
    chain.refusal = plantedOnTheWay(chain.target);
    if (!chain.refusal.empty()) return chain;
    struct stat info;
    if (::lstat(chain.target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return chain;
    chain.refusal = plantedLink(chain.target, info);
    if (!chain.refusal.empty()) return chain;
    std::vector<char> target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 2);
    ssize_t got = ::readlink(chain.target.c_str(), target.data(), target.size() - 1);
    if (got <= 0) return chain;
    std::string next(target.data(), static_cast<size_t>(got));
    chain.target = next[0] == '/' ? next : directoryOf(chain.target) + "/" + next;
  }
  return chain;
}

uint32_t modeFor(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 0777;
  mode_t mask = ::umask(0);
  ::umask(mask);
  uint32_t mode = 0666 & ~mask;
  // A folder that does not exist yet is made private (makeFolders).
  struct stat folder;
  if (::stat(directoryOf(path).c_str(), &folder) != 0 || (folder.st_mode & 077) == 0) mode &= 0600;
  return mode;
}

bool folderOpenToAll(const std::string& path) {
  struct stat folder;
  return ::stat(directoryOf(path).c_str(), &folder) == 0 && openToAll(folder);
}

namespace {

// $`variable`/tsumikifude, else HOME/`fallback`/tsumikifude: privateFolder and cacheFolder.
std::string userFolder(const char* variable, const char* fallback, bool make, std::string& error) {
  std::string base;
  if (const char* set = std::getenv(variable); set && set[0] == '/') {
    base = set;
  } else {
    const std::string home = homeDirectoryPath();
    if (home.empty()) return error = "no home folder", std::string();
    base = home + fallback;
  }
  const std::string folder = base + "/tsumikifude";
  if (int code = make ? makeFolders(folder) : 0) {
    return error = folder + ": " + std::strerror(code), std::string();
  }
  struct stat info;
  if (!make && ::lstat(folder.c_str(), &info) != 0 && errno == ENOENT) return folder;
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
      (info.st_mode & 022) != 0) {
    return error = folder + ": not a folder of this user's only", std::string();
  }
  return folder;
}

}  // namespace

std::string privateFolder(bool make, std::string& error) {
  return userFolder("XDG_STATE_HOME", "/.local/state", make, error);
}

std::string cacheFolder(bool make, std::string& error) {
  return userFolder("XDG_CACHE_HOME", "/.cache", make, error);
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

bool regularOrMissing(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? S_ISREG(info.st_mode) : errno == ENOENT;
}

FileSave replaceFile(const std::string& path, const std::string& contents, uint32_t mode) {
  FileSave result;
  const int64_t started = nowNs();
  auto fail = [&](const char* step, int code) {
    result.error = path + ": " + step + " failed: " + std::strerror(code);
    result.folderRefused = directoryRefused(code);
    return result;
  };
  struct stat old;
  const bool existed = ::lstat(path.c_str(), &old) == 0;
  if (existed && !S_ISREG(old.st_mode)) {
    result.error = path + ": not saved: it is " + kindOf(old.st_mode);
    return result;
  }

  std::string pattern = path + kMark + "XXXXXX";
  std::vector<char> temporaryName(pattern.begin(), pattern.end());
  temporaryName.push_back('\0');
  // mkstemp makes the file 0600: it is never more open than `mode`, even for a moment.
  int fd = ::mkstemp(temporaryName.data());
  if (fd < 0 && errno == ENOENT) {
    // The first save under a folder that does not exist yet (~/.local/share/tsumikifude/).
    if (int code = makeFolders(directoryOf(path))) return fail("making its folder", code);
    std::copy(pattern.begin(), pattern.end(), temporaryName.begin());
    fd = ::mkstemp(temporaryName.data());
  }
  if (fd < 0) return fail("creating a temporary file", errno);
  const std::string temporary(temporaryName.data());
  const char* step = nullptr;
  int code = 0;
  struct stat written;
  // Root writing a user's file leaves it that user's.
  if (existed && ::geteuid() == 0 && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
    code = errno, step = "setting the owner";
  } else if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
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
    return fail(step, code);
  }
  result.stamp = stampFrom(written);
  // Make the rename itself durable; failing here loses nothing, the new file is in place.
  int directory = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  removeLeftovers(path, started, result.olderLeftovers);
  result.ok = true;
  return result;
}

FileSave writeInPlace(const std::string& path, const std::string& contents,
                      const std::function<bool(std::string& error)>& beforeWriting) {
  FileSave result;
  auto fail = [&](const char* step, int code) {
    result.error = path + ": " + step + " failed: " + std::strerror(code);
    return result;
  };
  int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return fail("opening the file to write it in place", errno);
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int code = errno ? errno : EINVAL;
    ::close(fd);
    return fail("opening the file to write it in place", code);
  }
  std::string old;
  std::vector<char> buffer(65536);
  for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int code = errno;
      ::close(fd);
      return fail("reading the file before writing it in place", code);
    }
    old.append(buffer.data(), static_cast<size_t>(got));
  }
  if (beforeWriting && !beforeWriting(result.error)) {
    ::close(fd);
    return result;
  }
  const char* step = nullptr;
  int code = 0;
  auto putAt0 = [&](const std::string& bytes) {
    if (::lseek(fd, 0, SEEK_SET) != 0) return false;
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) return false;
    // Only now, with the new bytes on the disk, is what is left of the old ones cut off.
    return ::ftruncate(fd, off_t(bytes.size())) == 0 && ::fsync(fd) == 0;
  };
  if (!putAt0(contents)) {
    code = errno, step = "writing the file in place";
    putAt0(old);
  } else if (::fstat(fd, &info) == 0) {
    result.stamp = stampFrom(info);
  }
  if (::close(fd) != 0 && !step) code = errno, step = "closing the file";
  if (step) return fail(step, code);
  result.ok = true;
  return result;
}

bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

FileLock::~FileLock() {
  if (handle != -1) ::close(static_cast<int>(handle));  // closing releases the flock
}

FileLock FileLock::take(const std::string& path, uint32_t mode, std::chrono::milliseconds wait,
                        std::string& error) {
  const std::string name = path + ".lock";
  // Whoever may write the file may take its lock; the lock file itself holds nothing.
  mode |= 0600;
  const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  auto make = [&] { return ::open(name.c_str(), O_RDWR | O_CREAT | flags, mode_t(mode)); };
  int fd = make();
  int code = errno;
  if (fd < 0 && code == ENOENT && makeFolders(directoryOf(path)) == 0) fd = make(), code = errno;
  // Another user's lock file, readable only: flock needs no more.
  if (fd < 0 && code == EACCES) {
    fd = ::open(name.c_str(), O_RDONLY | flags);
    if (fd < 0 && errno != ENOENT) code = errno;
  }
  std::string locked = name;
  if (fd < 0 && directoryRefused(code)) {
    // A folder that takes no new file: the file itself, which is then written in place.
    fd = ::open(path.c_str(), O_RDONLY | flags);
    locked = path;
  }
  if (fd < 0) {
    error = name + ": cannot be made or opened to lock the file: " + std::strerror(code);
    return FileLock();
  }
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    error = locked + ": cannot lock the file: it is not a regular file";
    return FileLock();
  }
  const bool held = waitFor(
      [&](std::string& reason) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Try::Locked;
        if (errno == EWOULDBLOCK || errno == EINTR) return Try::Busy;
        reason = std::strerror(errno);
        return Try::Failed;
      },
      locked, wait, error);
  if (!held) {
    ::close(fd);
    return FileLock();
  }
  FileLock lock;
  lock.handle = fd;
  return lock;
}

}  // namespace Tsumiki
#endif  // !_WIN32
