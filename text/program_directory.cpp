// What is the same on every system; the system's own answers (the executable's folder, the
// home directory, dot segments) are in program_directory_posix.cpp and _win32.cpp.
#include "text/program_directory.h"

#include <filesystem>
#include <optional>

#include "text/cp932.h"

namespace Tsumiki {
namespace {

std::optional<std::string>& chosenDirectory() {
  static std::optional<std::string> directory;
  return directory;
}

}  // namespace

std::string programDirectory() {
  if (!chosenDirectory()) chosenDirectory() = executableDirectory();
  return *chosenDirectory();
}

void setProgramDirectory(std::string directory) { chosenDirectory() = std::move(directory); }

std::string resolveHref(const std::string& href) {
  // Names are UTF-8 (on Windows widened for the system's calls); the value arrives in Shift_JIS.
  const std::string name = cp932ToUtf8(href).value_or(href);
  // From the root: "/..."; on Windows also "\\...", "C:\..." and "C:/...".
  if (std::filesystem::u8path(name).has_root_directory()) return withoutDotSegments(name);
  const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
  if (name == "~" ||
      (name.size() >= 2 && name[0] == '~' && (name[1] == '/' || name[1] == separator)))
    return withoutDotSegments(homeDirectoryPath() + name.substr(1));
  return withoutDotSegments(programDirectory() + "/" + name);
}

}  // namespace Tsumiki
