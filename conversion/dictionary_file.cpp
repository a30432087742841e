#include "conversion/dictionary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace Tsumiki {
namespace {

std::string directoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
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

}  // namespace

bool readWholeFile(const std::string& path, std::string& contents) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return false;
  }
  std::string bytes;
  if (info.st_size > 0) bytes.reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  while (true) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  contents = std::move(bytes);
  return true;
}

bool replaceFile(const std::string& name, const std::string& contents, std::string& error) {
  // A symbolic link stays one: the file it points to is replaced.
  std::string path = name;
  if (char* real = ::realpath(name.c_str(), nullptr)) {
    path = real;
    std::free(real);
  }
  std::string pattern = path + ".XXXXXX";
  std::vector<char> temporaryName(pattern.begin(), pattern.end());
  temporaryName.push_back('\0');
  auto fail = [&](const char* step, int code) {
    error = "cannot save " + name + ": " + step + ": " + std::strerror(code);
    return false;
  };

  int fd = ::mkstemp(temporaryName.data());
  if (fd < 0 && errno == ENOENT) {
    // The first save under a folder that does not exist yet (~/.local/share/tsumikifude/).
    std::error_code made;
    std::filesystem::create_directories(directoryOf(path), made);
    std::copy(pattern.begin(), pattern.end(), temporaryName.begin());
    fd = made ? -1 : ::mkstemp(temporaryName.data());
    if (made) errno = made.value();
  }
  if (fd < 0) return fail("creating a temporary file", errno);
  std::string temporary(temporaryName.data());

  // Keep the old file's permissions; a new file gets the usual ones.
  struct stat old;
  mode_t mode = 0;
  if (::stat(path.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  int code = 0;
  const char* step = nullptr;
  if (::fchmod(fd, mode) != 0) {
    code = errno, step = "setting permissions";
  } else if (!writeAll(fd, contents)) {
    code = errno, step = "writing";
  } else if (::fsync(fd) != 0) {
    code = errno, step = "syncing";
  }
  if (::close(fd) != 0 && !step) code = errno, step = "closing";
  if (!step && ::rename(temporary.c_str(), path.c_str()) != 0) code = errno, step = "renaming";
  if (step) {
    ::unlink(temporary.c_str());
    return fail(step, code);
  }

  // Make the rename itself durable; failing here loses nothing, the new file is in place.
  int directory = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return true;
}

}  // namespace Tsumiki
