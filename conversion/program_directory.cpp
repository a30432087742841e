#include "conversion/program_directory.h"

#include <unistd.h>

#include <climits>
#include <optional>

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

std::string resolveHref(const std::string& href) {
  if (!href.empty() && href[0] == '/') return href;
  return programDirectory() + "/" + href;
}

}  // namespace Tsumiki
