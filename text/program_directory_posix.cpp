/*
 * Finds the program's own directory through the /proc link, and the home directory from HOME or
 * else the user database; both give an empty string when they find nothing. Paths with dot
 * segments are resolved against the file system.
 */
#include "text/program_directory.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace Tsumiki {

std::string executableDirectory() {
  char path[PATH_MAX];
  // readlink writes no terminator, so the string below is built from the returned length.
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return std::string();
  std::string text(path, static_cast<size_t>(length));
  size_t slash = text.find_last_of('/');
  return slash == std::string::npos ? std::string() : text.substr(0, slash);
}

std::string homeDirectoryPath() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return std::string();
}

std::string withoutDotSegments(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path given(path);
  bool dots = false;
  for (const fs::path& segment : given) dots = dots || segment == "." || segment == "..";
  if (!dots) return path;
  std::error_code error;
  // Follows symbolic links in the part that exists: link/.. becomes the parent of the link's
  // target.
  const fs::path resolved = fs::weakly_canonical(given, error);
  return error ? given.lexically_normal().string() : resolved.string();
}

}  // namespace Tsumiki
