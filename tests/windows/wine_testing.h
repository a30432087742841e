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

// Runs a shell command line on the Unix side and returns its exit status. Wine starts Unix
// programs but neither waits for them nor tells their status, so the command leaves its status
// in a file of the test's scratch folder (TSUMIKI_WINE_SCRATCH, from wine_desktop.sh).
inline int runUnix(const std::string& command) {
  static int serial = 0;
  const char* scratch = std::getenv("TSUMIKI_WINE_SCRATCH");
  if (!scratch || !*scratch) desktopUnavailable("TSUMIKI_WINE_SCRATCH is not set");
  std::string unixPath = std::string(scratch) + "/unix-status." + std::to_string(++serial);
  std::string line = "/bin/sh -c \"" + command + "; echo $? > " + unixPath + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    desktopUnavailable("cannot start " + command);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::string windowsPath = "Z:" + unixPath;
  int status = -1;
  bool ended = waitUntil(
      [&] {
        FILE* file = std::fopen(windowsPath.c_str(), "r");
        if (!file) return false;
        bool read = std::fscanf(file, "%d", &status) == 1;
        std::fclose(file);
        return read;
      },
      std::chrono::seconds(20));
  if (!ended) desktopUnavailable("no end of " + command);
  return status;
}

inline std::string xdotool() {
  const char* path = std::getenv("TSUMIKI_XDOTOOL");
  return path && *path ? path : "/usr/bin/xdotool";
}

// Types with xdotool (its command words, e.g. "key a"); the keys have been sent on return.
inline void xdotoolRun(const std::string& words) {
  if (runUnix(xdotool() + " " + words + " 2>/dev/null") != 0) {
    desktopUnavailable("xdotool " + words + " failed");
  }
}

// A window of a class of its own named `name`, its messages handled by `proc`: message-only
// (nothing on the desktop) unless `shown`, then a top-level window on the desktop.
inline HWND makeWindow(const wchar_t* name, WNDPROC proc = DefWindowProcW, bool shown = false) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = proc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = name;
  RegisterClassW(&windowClass);
  return CreateWindowExW(0, name, name, shown ? WS_OVERLAPPEDWINDOW | WS_VISIBLE : 0, 10, 10, 300,
                         200, shown ? nullptr : HWND_MESSAGE, nullptr, windowClass.hInstance,
                         nullptr);
}

// The X window behind a top-level window of this process.
inline ULONG_PTR xWindowOf(HWND window) {
  return reinterpret_cast<ULONG_PTR>(GetPropA(window, "__wine_x11_whole_window"));
}

// Gives `window` (of any process) the X focus (there is no window manager) and waits until
// wine has made it the foreground window. A window not mapped yet refuses the focus: asked
// again until it takes it.
inline void focus(HWND window) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    ULONG_PTR x = xWindowOf(window);
    if (x &&
        runUnix(xdotool() + " windowfocus --sync " + std::to_string(x) + " 2>/dev/null") == 0 &&
        waitUntil([window] { return GetForegroundWindow() == window; },
                  std::chrono::milliseconds(2000))) {
      return;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      desktopUnavailable("the test window did not take the focus");
    }
    pump(std::chrono::milliseconds(200));
  }
}

}  // namespace Tsumiki::WineTesting
