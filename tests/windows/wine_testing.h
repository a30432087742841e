// Support for the test programs that run under wine on a private Xvfb (wine_desktop.sh): checks
// that count failures, waiting with a deadline, xdotool, and focusing a window of ours.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace Tsumiki::WineTesting {

constexpr int kDesktopUnavailable = 75;

inline int& failures() {
  static int count = 0;
  return count;
}

#define WINE_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      ++::Tsumiki::WineTesting::failures();                                              \
    }                                                                                    \
  } while (0)

// The test's desktop (wine, Xvfb, xdotool, a window of ours) did not come up: status 75.
[[noreturn]] inline void desktopUnavailable(const std::string& why) {
  std::fprintf(stderr, "test desktop did not come up: %s\n", why.c_str());
  std::fflush(nullptr);
  ExitProcess(kDesktopUnavailable);
}

inline int result() {
  std::fflush(nullptr);
  if (failures()) std::fprintf(stderr, "%d check(s) failed\n", failures());
  return failures() ? 1 : 0;
}

// Runs the thread's messages while waiting; true when `condition` held before `timeout`.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

// Keeps the thread's messages running for `duration`.
inline void pump(std::chrono::milliseconds duration) {
  waitUntil([] { return false; }, duration);
}

// The folder of this test program (where the build puts the DLLs and the other programs).
inline std::string programDirectory() {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string full(path, length);
  return full.substr(0, full.find_last_of("\\/") + 1);
}

// Starts a Windows program; its process handle, to be closed by the caller.
inline HANDLE startProgram(const std::string& line) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::string command = line;
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    desktopUnavailable("cannot start " + line);
  }
  CloseHandle(process.hThread);
  return process.hProcess;
}

// Runs this test program again with `argument` and returns its exit status.
inline int runSelf(const std::string& argument) {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  HANDLE process = startProgram(std::string("\"") + path + "\" " + argument);
  if (WaitForSingleObject(process, 30000) != WAIT_OBJECT_0) {
    TerminateProcess(process, 1);
    desktopUnavailable("a second test process did not end");
  }
  DWORD status = 99;
  GetExitCodeProcess(process, &status);
  CloseHandle(process);
  return static_cast<int>(status);
}

// Starts a Unix program (wine runs ELF binaries; it does not wait for them). `line` is the
// command line with the program's Unix path first.
inline void startUnix(const std::string& line) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::string command = line;
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    desktopUnavailable("cannot start " + line);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

inline std::string xdotool() {
  const char* path = std::getenv("TSUMIKI_XDOTOOL");
  return path && *path ? path : "/usr/bin/xdotool";
}

// The X window behind a top-level window of this process.
inline ULONG_PTR xWindowOf(HWND window) {
  return reinterpret_cast<ULONG_PTR>(GetPropA(window, "__wine_x11_whole_window"));
}

// Gives `window` the X focus (there is no window manager) and waits until wine has made it the
// foreground window.
inline void focus(HWND window) {
  ULONG_PTR x = xWindowOf(window);
  if (!x) desktopUnavailable("the test window has no X window");
  startUnix(xdotool() + " windowfocus --sync " + std::to_string(x));
  if (!waitUntil([window] { return GetForegroundWindow() == window; })) {
    desktopUnavailable("the test window did not become the foreground window");
  }
}

}  // namespace Tsumiki::WineTesting
