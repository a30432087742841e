// Keywarden.dll under wine: keys typed from outside (xdotool, on the private Xvfb) are reported
// to a window of the "program" thread and never reach the focused window; keys sent with the
// tool's marker pass unreported; keys of a program that stopped answering go to the focused
// window; after uninstall every key goes there, and a key still down is reported released.
#include <windows.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "keywarden/win32/keywarden.h"
#include "tests/windows/wine_testing.h"

using namespace Tsumiki::WineTesting;
using namespace std::chrono_literals;

namespace {

using Key = std::pair<int, bool>;  // VK, released
constexpr UINT kSleep = WM_APP + 1, kUninstall = WM_APP + 2;

std::mutex keysLock;
std::vector<Key> reported, arrived;

void record(std::vector<Key>& keys, Key key) {
  std::lock_guard<std::mutex> hold(keysLock);
  keys.push_back(key);
}
std::vector<Key> copy(const std::vector<Key>& keys) {
  std::lock_guard<std::mutex> hold(keysLock);
  return keys;
}
void clearAll() {
  std::lock_guard<std::mutex> hold(keysLock);
  reported.clear();
  arrived.clear();
}
bool has(const std::vector<Key>& keys, Key key) {
  for (const Key& k : copy(keys)) {
    if (k == key) return true;
  }
  return false;
}
bool hasVk(const std::vector<Key>& keys, int vk) {
  return has(keys, {vk, false}) || has(keys, {vk, true});
}

LRESULT CALLBACK targetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) record(arrived, {int(wParam), false});
  if (message == WM_KEYUP || message == WM_SYSKEYUP) record(arrived, {int(wParam), true});
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK programProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == GetUniqueMessage()) record(reported, {int(wParam & 0xFF), lParam != 0});
  return DefWindowProcW(window, message, wParam, lParam);
}

// The program's thread: a message-only window with the hook installed for it.
struct Program {
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD threadId = 0;
  HWND window = nullptr;
  BOOL installed = FALSE, secondInstall = TRUE, uninstalled = FALSE;
  HANDLE uninstallDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE awake = CreateEventW(nullptr, TRUE, FALSE, nullptr);

  static DWORD WINAPI run(void* self) {
    auto* program = static_cast<Program*>(self);
    program->window = makeWindow(L"KeywardenProgram", programProc);
    program->installed = InstallHook(program->window);
    program->secondInstall = InstallHook(program->window);
    SetEvent(program->ready);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      if (message.message == kSleep) {
        Sleep(static_cast<DWORD>(message.wParam));
        SetEvent(program->awake);
      }
      if (message.message == kUninstall) {
        program->uninstalled = UninstallHook();
        SetEvent(program->uninstallDone);
      }
      DispatchMessageW(&message);
    }
    return 0;
  }
};

// Run as a second process: exit status 0 when its install is refused.
int secondProcess() {
  HWND window = makeWindow(L"KeywardenSecond", programProc);
  return InstallHook(window) ? 1 : 0;
}

void type(const std::string& what) { xdotoolRun(what); }

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--second") return secondProcess();

  WINE_CHECK(!InstallHook(nullptr));
  HWND target = makeWindow(L"KeywardenTarget", targetProc, true);
  if (!target) desktopUnavailable("cannot create the test window");
  focus(target);
  // A key held at install: the window got its press, so it gets its release.
  type("keydown j");
  WINE_CHECK(waitUntil([] { return has(arrived, {0x4A, false}); }));
  Program program;
  CreateThread(nullptr, 0, Program::run, &program, 0, &program.threadId);
  WaitForSingleObject(program.ready, 10000);
  WINE_CHECK(program.installed);
  WINE_CHECK(!program.secondInstall);
  WINE_CHECK(runSelf("--second") == 0);
  type("keyup j");
  WINE_CHECK(waitUntil([] { return has(arrived, {0x4A, true}); }));
  WINE_CHECK(!hasVk(reported, 0x4A));
  clearAll();

  // Typed keys are reported, Shift as VK_SHIFT, and stopped.
  type("key a keydown shift key b keyup shift");
  WINE_CHECK(waitUntil([] { return reported.size() >= 6; }));
  std::vector<Key> expected = {{0x41, false}, {0x41, true}, {0x10, false},
                               {0x42, false}, {0x42, true}, {0x10, true}};
  WINE_CHECK(copy(reported) == expected);
  pump(200ms);
  WINE_CHECK(copy(arrived).empty());

  // The tool's own keys pass unreported; another program's injected keys count as typed.
  clearAll();
  keybd_event('C', 0, 0, KEYWARDEN_OWN_KEY);
  keybd_event('C', 0, KEYEVENTF_KEYUP, KEYWARDEN_OWN_KEY);
  keybd_event('D', 0, 0, 0);
  keybd_event('D', 0, KEYEVENTF_KEYUP, 0);
  WINE_CHECK(waitUntil([] { return has(reported, {0x44, true}) && has(arrived, {0x43, true}); }));
  WINE_CHECK(!hasVk(reported, 0x43));
  WINE_CHECK(!hasVk(arrived, 0x44));
  // A character another program types (VK_PACKET) has no VK the tool could send on: it passes.
  INPUT character[2] = {};
  for (INPUT& input : character) {
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = 0xE9;  // é
    input.ki.dwFlags = KEYEVENTF_UNICODE;
  }
  character[1].ki.dwFlags |= KEYEVENTF_KEYUP;
  SendInput(2, character, sizeof(INPUT));
  WINE_CHECK(waitUntil([] { return has(arrived, {VK_PACKET, true}); }));
  WINE_CHECK(!hasVk(reported, VK_PACKET));

  // A program that does not answer for a while: keys go to the focused window meanwhile, and
  // are the program's again once it answers.
  clearAll();
  PostThreadMessageW(program.threadId, kSleep, 6000, 0);
  pump(2000ms);
  type("key e");
  WINE_CHECK(waitUntil([] { return has(arrived, {0x45, true}); }, 3000ms));
  WINE_CHECK(
      waitUntil([&] { return WaitForSingleObject(program.awake, 0) == WAIT_OBJECT_0; }, 10000ms));
  pump(500ms);
  type("key f");
  WINE_CHECK(waitUntil([] { return has(reported, {0x46, true}); }));
  WINE_CHECK(!hasVk(reported, 0x45));
  WINE_CHECK(!hasVk(arrived, 0x46));

  // Uninstall: a key still down is reported released, and keys reach the window again.
  clearAll();
  type("keydown h");
  WINE_CHECK(waitUntil([] { return has(reported, {0x48, false}); }));
  PostThreadMessageW(program.threadId, kUninstall, 0, 0);
  WaitForSingleObject(program.uninstallDone, 10000);
  WINE_CHECK(program.uninstalled);
  WINE_CHECK(waitUntil([] { return has(reported, {0x48, true}); }));
  type("keyup h key g");
  WINE_CHECK(waitUntil([] { return has(arrived, {0x47, true}); }));
  WINE_CHECK(!has(arrived, {0x48, false}));
  WINE_CHECK(!hasVk(reported, 0x47));
  return result();
}
