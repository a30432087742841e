// Key → notepad latency under wine, with TsumikiFude.exe running (a key the configuration
// passes on) and without it, in alternating blocks of one run. A key is timed from the moment
// wine hands it to the low-level keyboard hooks (this program's own, installed last so that it
// runs first) until notepad's text has grown: the same path in both cases but for the
// program. A third way, Keywarden.dll alone with a window that sends each key straight back,
// shows what wine's hook and the key's second trip cost by themselves. The timing hook is set for
// the typed key only, so it costs the same both ways. Prints the medians; asserts nothing about
// them.
//   key_latency.exe [KEYS_PER_BLOCK [BLOCKS]]   (defaults 25 and 4), run by run-key-latency.sh
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "keywarden/win32/keywarden.h"
#include "tests/windows/notepad_testing.h"
#include "tests/windows/wine_testing.h"
#include "text/wide_text_win32.h"

using namespace Tsumiki::WineTesting;
using namespace std::chrono_literals;

namespace {

constexpr char kConfiguration[] =
    "<configuration><table id=\"normal\">"
    "<keyevent code=\"other\" iskeyup=\"false\"><sendkey iskeyup=\"false\"/></keyevent>"
    "</table></configuration>\n";

std::atomic<LONGLONG> keyAt{0};   // when the hook saw the typed key (not the program's own)
std::atomic<LONGLONG> textAt{0};  // when notepad's text grew past `lengthBefore`
std::atomic<LRESULT> lengthBefore{0};
std::atomic<bool> watching{false};
HHOOK hook = nullptr;
DWORD hookThreadId = 0;

LONGLONG now() {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return counter.QuadPart;
}

double milliseconds(LONGLONG ticks) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * double(ticks) / double(frequency.QuadPart);
}

constexpr UINT kInstall = WM_APP + 1;
constexpr UINT kRemove = WM_APP + 2;
std::atomic<bool> hookReady{false};

// Called for the typed key only: removed as soon as it has seen it, so that the program's own
// key (which the hooks see again) costs nothing more than without the program.
LRESULT CALLBACK keyHook(int code, WPARAM wParam, LPARAM lParam) {
  const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
  if (code == HC_ACTION && wParam == WM_KEYDOWN && !(key->flags & LLKHF_INJECTED) && keyAt == 0) {
    keyAt = now();
    PostThreadMessageW(GetCurrentThreadId(), kRemove, 0, 0);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The hook's thread only runs messages: wine waits for it on every key it is set for.
void runHookThread() {
  MSG message;
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  hookThreadId = GetCurrentThreadId();
  hookReady = true;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == kInstall) {
      // The newest low-level hook is called first, before Keywarden's.
      hook = SetWindowsHookExW(WH_KEYBOARD_LL, keyHook, GetModuleHandleW(nullptr), 0);
      hookReady = true;
    } else if (message.message == kRemove && hook) {
      UnhookWindowsHookEx(hook);
      hook = nullptr;
    }
    DispatchMessageW(&message);
  }
  if (hook) UnhookWindowsHookEx(hook);
}

void setHook() {
  hookReady = false;
  PostThreadMessageW(hookThreadId, kInstall, 0, 0);
  while (!hookReady) std::this_thread::sleep_for(1ms);
}

void watchText(HWND edit, std::atomic<bool>& stop) {
  while (!stop) {
    if (watching && textAt == 0 && SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0) > lengthBefore)
      textAt = now();
    else if (!watching)
      std::this_thread::sleep_for(1ms);
  }
}

// One key typed with xdotool; its latency in milliseconds, or a negative value when notepad's
// text did not grow.
double timeOneKey(HWND edit) {
  lengthBefore = SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0);
  keyAt = 0;
  textAt = 0;
  setHook();
  watching = true;
  xdotoolRun("key b");
  bool arrived = waitUntil([] { return textAt != 0; }, 3000ms);
  watching = false;
  if (!arrived || keyAt == 0) return -1;
  return milliseconds(textAt - keyAt);
}

// Keywarden.dll with nothing behind it: a window of this process that sends each key back as
// it is reported. Tells wine's own cost of the hook and the second trip of the key from the
// program's.
class BareRelay {
 public:
  BareRelay() {
    std::atomic<bool> ready{false};
    thread = std::thread([this, &ready] {
      WNDCLASSW windowClass{};
      windowClass.lpfnWndProc = relayProc;
      windowClass.hInstance = GetModuleHandleW(nullptr);
      windowClass.lpszClassName = L"KeyLatencyRelay";
      RegisterClassW(&windowClass);
      HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                    nullptr, windowClass.hInstance, nullptr);
      threadId = GetCurrentThreadId();
      installed = window && InstallHook(window);
      ready = true;
      MSG message;
      while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
      UninstallHook();
      DestroyWindow(window);
    });
    while (!ready) std::this_thread::sleep_for(1ms);
  }
  ~BareRelay() {
    PostThreadMessageW(threadId, WM_QUIT, 0, 0);
    thread.join();
  }
  bool installed = false;

 private:
  static LRESULT CALLBACK relayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == GetUniqueMessage()) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wVk = static_cast<WORD>(wParam & 0xFF);
      input.ki.dwFlags = lParam ? KEYEVENTF_KEYUP : 0;
      input.ki.dwExtraInfo = KEYWARDEN_OWN_KEY;
      SendInput(1, &input, sizeof input);
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
  std::thread thread;
  DWORD threadId = 0;
};

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

bool keyHookInstalled() {
  HANDLE lock = OpenMutexW(SYNCHRONIZE, FALSE, L"Local\\TsumikiFudeKeywarden");
  if (lock) CloseHandle(lock);
  return lock != nullptr;
}

}  // namespace

int main() {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  const int perBlock = count > 1 ? _wtoi(args[1]) : 25;
  const int blocks = count > 2 ? _wtoi(args[2]) : 4;
  LocalFree(args);

  const wchar_t* profile = _wgetenv(L"USERPROFILE");
  if (!profile) desktopUnavailable("USERPROFILE is not set");
  if (FILE* file = _wfopen((std::wstring(profile) + L"\\.tsumikifude").c_str(), L"wb")) {
    std::fputs(kConfiguration, file);
    std::fclose(file);
  }
  const Notepad notepad = startNotepad();
  focus(notepad.frame);
  std::atomic<bool> stop{false};
  std::thread watcher(watchText, notepad.edit, std::ref(stop));
  std::thread hookThread(runHookThread);
  while (!hookReady) std::this_thread::sleep_for(1ms);

  enum Way { Plain, Program, Bare, Ways };
  std::vector<double> latencies[Ways];
  int lost = 0;
  const std::wstring line =
      L"\"" + Tsumiki::wideFromUtf8(programDirectory()) + L"TsumikiFude.exe\"";
  for (int block = 0; block < Ways * blocks; ++block) {
    const Way way = static_cast<Way>(block % Ways);
    PROCESS_INFORMATION program{};
    std::unique_ptr<BareRelay> relay;
    if (way == Program) {
      STARTUPINFOW startup{};
      startup.cb = sizeof startup;
      std::wstring command = line;
      if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &program) ||
          !waitUntil([] { return keyHookInstalled(); }, 30000ms)) {
        std::fprintf(stderr, "TsumikiFude.exe did not start\n");
        return 1;
      }
      CloseHandle(program.hThread);
      focus(notepad.frame);
    } else if (way == Bare) {
      relay = std::make_unique<BareRelay>();
      if (!relay->installed) {
        std::fprintf(stderr, "Keywarden.dll cannot be installed\n");
        return 1;
      }
    }
    for (int i = 0; i < perBlock; ++i) {
      const double latency = timeOneKey(notepad.edit);
      if (latency < 0)
        ++lost;
      else
        latencies[way].push_back(latency);
    }
    relay.reset();
    if (way == Program) {
      TerminateProcess(program.hProcess, 0);
      WaitForSingleObject(program.hProcess, 10000);
      CloseHandle(program.hProcess);
      waitUntil([] { return !keyHookInstalled(); }, 10000ms);
    }
  }
  stop = true;
  watcher.join();
  PostThreadMessageW(hookThreadId, WM_QUIT, 0, 0);
  hookThread.join();
  TerminateProcess(notepad.process, 0);

  const double plain = median(latencies[Plain]), tool = median(latencies[Program]);
  std::printf("key -> notepad under wine, %d blocks of %d keys each way, interleaved\n", blocks,
              perBlock);
  std::printf("  without TsumikiFude:          median %.3f ms (%zu keys)\n", plain,
              latencies[Plain].size());
  std::printf("  with TsumikiFude:             median %.3f ms (%zu keys)\n", tool,
              latencies[Program].size());
  std::printf("  Keywarden.dll, keys sent back: median %.3f ms (%zu keys)\n",
              median(latencies[Bare]), latencies[Bare].size());
  if (plain > 0)
    std::printf("  the tool adds %.0f %% (goal: at most 30 %%)\n", 100 * (tool / plain - 1));
  if (lost) std::printf("  %d keys did not arrive within 3 s\n", lost);
  return 0;
}
