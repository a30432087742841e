#ifndef _WIN32
#include <fcntl.h>
#include <malloc.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "conversion/mapped_file.h"

namespace Tsumiki {
namespace {

// Makes `folder` and its missing parents, open to no one else; 0 or the errno.
int makePrivateFolders(const std::string& folder) {
  struct stat info;
  if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
  const size_t slash = folder.find_last_of('/');
  if (slash != std::string::npos && slash > 0)
    if (int code = makePrivateFolders(folder.substr(0, slash))) return code;
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  return 0;
}

}  // namespace

std::unique_ptr<MappedFile> MappedFile::openPrivate(const std::string& path, std::string& why) {
  // The checks are made on the open file itself, so nothing can be swapped in after them.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return nullptr;
  }
  struct stat info;
  std::unique_ptr<MappedFile> mapped;
  if (::fstat(fd, &info) != 0) {
    why = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    why = "not a regular file";
  } else if (info.st_uid != ::geteuid() || (info.st_mode & 022) != 0) {
    why = "not this user's own file";
  } else if (info.st_size <= 0) {
    why = "empty";
  } else {
    void* base = ::mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (base == MAP_FAILED) {
      why = std::strerror(errno);
    } else {
      mapped.reset(new MappedFile(base, size_t(info.st_size)));
    }
  }
  ::close(fd);
  return mapped;
}

MappedFile::~MappedFile() { ::munmap(base, length); }

std::string cacheFolder(bool make, std::string& error) {
  std::string base;
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/') {
    base = cache;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) {
      const passwd* user = ::getpwuid(::geteuid());
      home = user ? user->pw_dir : nullptr;
    }
    if (!home || !home[0]) return error = "no home folder", std::string();
    base = std::string(home) + "/.cache";
  }
  const std::string folder = base + "/tsumikifude";
  if (int code = make ? makePrivateFolders(folder) : 0)
    return error = folder + ": " + std::strerror(code), std::string();
  struct stat info;
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
      (info.st_mode & 022) != 0)
    return error = folder + ": not a folder of this user's only", std::string();
  return folder;
}

void releaseFreedMemory() {
#ifdef __GLIBC__
  ::malloc_trim(0);
#endif
}

}  // namespace Tsumiki
#endif  // !_WIN32
