/*
 * Opens a file, checks it through its descriptor and maps it whole; every path after a successful
 * open closes the descriptor, and the destructor unmaps the pages.
 */
#ifndef _WIN32
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text/mapped_file.h"

namespace Tsumiki {

// O_NOFOLLOW makes the open fail on a final link, and O_NONBLOCK keeps a FIFO from blocking it
// before S_ISREG can refuse it.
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
    // 022 covers the write bits of group and others: 0644 passes, 0664 is refused.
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
  // The mapping outlasts the closed descriptor.
  return mapped;
}

MappedFile::~MappedFile() { ::munmap(base, length); }

void releaseFreedMemory() {
#ifdef __GLIBC__
  ::malloc_trim(0);
#endif
}

}  // namespace Tsumiki
#endif  // !_WIN32
