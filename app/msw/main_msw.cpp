// The Windows program. It has no console: what the Linux program prints for --help, --version
// or a misused option shows in a box; the lines meant for standard error reach a console only
// when the program was started from one.
#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/toolkit_log.h"
#include "app/tsumiki_app.h"
#include "text/wide_text_win32.h"

wxIMPLEMENT_APP_NO_MAIN(TsumikiApp);

namespace {

std::vector<std::string> programArguments() {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; wide && i < count; ++i) args.push_back(Tsumiki::utf8FromWide(wide[i]));
  LocalFree(wide);
  return args;
}

void showText(const std::string& text, UINT icon) {
  MessageBoxW(nullptr, Tsumiki::wideFromUtf8(text).c_str(), L"TsumikiFude", MB_OK | icon);
}

// Standard error to the console of the program that started this one, if it has one, unless
// it is already going somewhere (a file or pipe handed over at start).
void attachParentConsole() {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error && error != INVALID_HANDLE_VALUE) return;
  if (AttachConsole(ATTACH_PARENT_PROCESS)) std::freopen("CONOUT$", "w", stderr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  attachParentConsole();
  const CommandLine line = parseCommandLine(programArguments());
  if (!line.error.empty()) {
    showText(line.error + " (TsumikiFude.exe --help shows the options)", MB_ICONERROR);
    return 2;
  }
  switch (line.action) {
    case CommandLine::Action::Help:
      showText(usageText(), MB_ICONINFORMATION);
      return 0;
    case CommandLine::Action::Version:
      showText(versionText(), MB_ICONINFORMATION);
      return 0;
    case CommandLine::Action::Autostart:
      showText(
          "On Windows the installer's \"Start at login\" option starts the program with "
          "the session.",
          MB_ICONINFORMATION);
      return 0;
    case CommandLine::Action::Run:
      break;
  }
  setConfigurationOverride(line.configPath);
  const int status = wxEntry(instance, nullptr, nullptr, show);
  std::fflush(stderr);
  return status < 0 ? 1 : status;
}
