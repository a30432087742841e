#include "text/program_directory.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "text/cp932.h"

namespace Tsumiki {
namespace {

std::optional<std::string>& chosenDirectory() {
  static std::optional<std::string> directory;
  return directory;
}

std::string executableDirectory() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return std::string();
  std::string text(path, static_cast<size_t>(length));
  size_t slash = text.find_last_of('/');
  return slash == std::string::npos ? std::string() : text.substr(0, slash);
}

}  // namespace

std::string programDirectory() {
  if (!chosenDirectory()) chosenDirectory() = executableDirectory();
  return *chosenDirectory();
}

void setProgramDirectory(std::string directory) { chosenDirectory() = std::move(directory); }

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
  const fs::path resolved = fs::weakly_canonical(given, error);
  return error ? given.lexically_normal().string() : resolved.string();
}

std::string resolveHref(const std::string& href) {
  // Names on Linux file systems are UTF-8; the value arrives in Shift_JIS.
  const std::string name = cp932ToUtf8(href).value_or(href);
  if (!name.empty() && name[0] == '/') return withoutDotSegments(name);
  if (name == "~" || name.compare(0, 2, "~/") == 0)
    return withoutDotSegments(homeDirectoryPath() + name.substr(1));
  return withoutDotSegments(programDirectory() + "/" + name);
}

}  // namespace Tsumiki
