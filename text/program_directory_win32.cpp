/*
 * Asks Windows for the program's path and the profile directory in UTF-16 and hands both on as
 * UTF-8. Dot segments are removed without touching the disk, and a path changed that way comes
 * back with forward slashes.
 */
#include <windows.h>

#include <cstdlib>
#include <filesystem>

#include "text/program_directory.h"
#include "text/wide_text_win32.h"

namespace Tsumiki {

std::string executableDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  while (true) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::string();
    // A path that does not fit returns the full buffer size, so only a smaller length is complete;
    // otherwise 260 grows to 520, then 1040.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::string() : utf8FromWide(path.substr(0, slash));
}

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

}  // namespace Tsumiki
