// The installer under wine, silent: installed for the user without administrator rights in
// %LOCALAPPDATA%\Programs\TsumikiFude with its Start menu entry and (asked for with /AUTOSTART)
// the start at login; the installed program starts and types (program_wine_test against it);
// the uninstaller removes what was installed and leaves the user's configuration and learnt
// words, also those kept beside the program.
//   installer_wine_test.exe SETUP.exe (a Unix path)
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "tests/windows/program_profile.h"
#include "tests/windows/wine_testing.h"
#include "text/wide_text_win32.h"

using namespace Tsumiki::WineTesting;
using namespace std::chrono_literals;

namespace {

std::wstring environment(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  if (!value || !*value) desktopUnavailable(Tsumiki::utf8FromWide(name) + " is not set");
  return value;
}

bool exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Runs `line` and answers its exit status (99 when it does not end within `seconds`).
DWORD run(const std::wstring& line, int seconds = 120) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring command = line;
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    desktopUnavailable("cannot start " + Tsumiki::utf8FromWide(line));
  CloseHandle(process.hThread);
  DWORD status = 99;
  if (WaitForSingleObject(process.hProcess, seconds * 1000) == WAIT_OBJECT_0)
    GetExitCodeProcess(process.hProcess, &status);
  else
    TerminateProcess(process.hProcess, 99);
  CloseHandle(process.hProcess);
  return status;
}

std::wstring runValue() {
  wchar_t value[1024] = {};
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                   L"TsumikiFude", RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
    return L"";
  return value;
}

void writeFile(const std::wstring& path, const std::string& bytes) {
  FILE* file = _wfopen(path.c_str(), L"wb");
  if (!file) desktopUnavailable("cannot write " + Tsumiki::utf8FromWide(path));
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

}  // namespace

int main() {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!args || count < 2) desktopUnavailable("usage: installer_wine_test SETUP.exe");
  const std::wstring setup = L"Z:" + std::wstring(args[1]);
  LocalFree(args);
  const std::wstring folder = environment(L"LOCALAPPDATA") + L"\\Programs\\TsumikiFude";
  const std::wstring menu =
      environment(L"APPDATA") + L"\\Microsoft\\Windows\\Start Menu\\Programs\\TsumikiFude";
  const std::wstring profile = environment(L"USERPROFILE");

  WINE_CHECK(run(L"\"" + setup + L"\" /S /AUTOSTART") == 0);
  const std::vector<std::wstring> installed = {L"TsumikiFude.exe",
                                               L"Keywarden.dll",
                                               L"InputPilot.dll",
                                               L"tsumiki-dict.exe",
                                               L"tsumiki-replay.exe",
                                               L"Uninstall.exe",
                                               L"ja\\LC_MESSAGES\\Tsumiki.mo",
                                               L"sample\\tsumikifude.xml",
                                               L"sample\\qwerty.xml"};
  for (const std::wstring& file : installed) {
    if (!exists(folder + L"\\" + file))
      std::fprintf(stderr, "not installed: %s\n", Tsumiki::utf8FromWide(file).c_str());
    WINE_CHECK(exists(folder + L"\\" + file));
  }
  WINE_CHECK(exists(menu + L"\\TsumikiFude.lnk"));
  WINE_CHECK(runValue() == L"\"" + folder + L"\\TsumikiFude.exe\"");

  // The installed program types (its own test, with the configuration in %USERPROFILE%).
  const DWORD typed = run(L"\"" + Tsumiki::wideFromUtf8(programDirectory()) +
                          L"program_wine_test.exe\" \"" + folder + L"\\TsumikiFude.exe\"");
  if (typed == kDesktopUnavailable) desktopUnavailable("program_wine_test's desktop");
  WINE_CHECK(typed == 0);
  // Installed again over it (InputPilot.dll is still loaded in the applications its hook
  // entered): the new files take their place.
  WINE_CHECK(run(L"\"" + setup + L"\" /S") == 0);
  for (const std::wstring& file : installed) WINE_CHECK(exists(folder + L"\\" + file));

  // The user's files: that test's configuration and learnt words in the profile folder, and a
  // configuration and learnt words kept beside the program.
  const std::wstring programProfile = profile + L"\\" + kProfileName;
  const std::vector<std::wstring> userFiles = {
      programProfile + L"\\.tsumikifude", programProfile + L"\\学習.txt",
      folder + L"\\tsumikifude.xml", folder + L"\\tsumikifude-learning.txt"};
  writeFile(userFiles[2], "<configuration/>\n");
  writeFile(userFiles[3], ";; okuri-ari entries.\n;; okuri-nasi entries.\n");
  for (const std::wstring& file : userFiles) WINE_CHECK(exists(file));

  // The uninstaller runs a copy of itself from the temporary folder and returns at once.
  WINE_CHECK(run(L"\"" + folder + L"\\Uninstall.exe\" /S") == 0);
  WINE_CHECK(waitUntil([&] { return !exists(folder + L"\\Uninstall.exe"); }, 60000ms));
  for (const std::wstring& file : installed) {
    if (exists(folder + L"\\" + file))
      std::fprintf(stderr, "left installed: %s\n", Tsumiki::utf8FromWide(file).c_str());
    WINE_CHECK(!exists(folder + L"\\" + file));
  }
  for (const std::wstring& file : userFiles) {
    if (!exists(file))
      std::fprintf(stderr, "removed the user's %s\n", Tsumiki::utf8FromWide(file).c_str());
    WINE_CHECK(exists(file));
  }
  WINE_CHECK(!exists(menu + L"\\TsumikiFude.lnk"));
  WINE_CHECK(runValue().empty());
  return result();
}
