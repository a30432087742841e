// What every command-line tool does first: its arguments as UTF-8, and standard streams that
// pass the bytes as they are (on Windows the C runtime would turn "\n" into "\r\n" and the
// arguments would come in the ANSI code page).
#pragma once

#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

// The C runtime's wide-character arguments (msvcrt.dll, already loaded): CommandLineToArgvW
// would bring in shell32.dll, which costs a start under Wine 30 ms.
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** environment, int globbing,
                              void* startInfo);
#endif

namespace Tsumiki {

// The arguments after the program's name.
inline std::vector<std::string> programArguments(int argc, char** argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = nullptr;
  wchar_t** environment = nullptr;
  int startInfo = 0;  // the runtime's _startupinfo: its new-handler mode
  if (__wgetmainargs(&count, &wide, &environment, 0, &startInfo) != 0) wide = nullptr;
  for (int i = 1; wide && i < count; ++i) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string argument(n > 0 ? static_cast<size_t>(n - 1) : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argument.data(), n, nullptr, nullptr);
    arguments.push_back(std::move(argument));
  }
  return arguments;
#else
  return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

}  // namespace Tsumiki
