#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "text/cp932.h"
#include "text/program_directory.h"
#include "text/wide_text_win32.h"

namespace Tsumiki {
namespace {

std::optional<std::string>& chosenDirectory() {
  static std::optional<std::string> directory;
  return directory;
}

std::string executableDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  while (true) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::string();
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::string() : utf8FromWide(path.substr(0, slash));
}

bool isAbsolute(const std::string& name) {
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return true;  // this drive, or UNC
  return name.size() >= 3 && name[1] == ':' && (name[2] == '\\' || name[2] == '/');
}

}  // namespace

std::string programDirectory() {
  if (!chosenDirectory()) chosenDirectory() = executableDirectory();
  return *chosenDirectory();
}

void setProgramDirectory(std::string directory) { chosenDirectory() = std::move(directory); }

std::string homeDirectoryPath() {
  if (const wchar_t* profile = _wgetenv(L"USERPROFILE"); profile && *profile)
    return utf8FromWide(profile);
  return std::string();
}

std::string withoutDotSegments(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path given = fs::u8path(path);
  bool dots = false;
  for (const fs::path& segment : given) dots = dots || segment == "." || segment == "..";
  if (!dots) return path;
  // By the letters only: Windows resolves ".." in a path that way too.
  return given.lexically_normal().generic_u8string();
}

std::string resolveHref(const std::string& href) {
  // Paths go to the Win32 calls in UTF-8 (wideFromUtf8); the value arrives in Shift_JIS.
  const std::string name = cp932ToUtf8(href).value_or(href);
  if (isAbsolute(name)) return withoutDotSegments(name);
  if (name == "~" || name.compare(0, 2, "~/") == 0 || name.compare(0, 2, "~\\") == 0)
    return withoutDotSegments(homeDirectoryPath() + name.substr(1));
  return withoutDotSegments(programDirectory() + "/" + name);
}

}  // namespace Tsumiki
