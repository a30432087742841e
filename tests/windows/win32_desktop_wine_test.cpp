// The Windows desktop backend under wine, against wine's notepad (a program nobody here wrote):
// Shift_JIS text arrives as the exact Unicode text, keystrokes arrive with the modifiers the
// tool holds, navigation keys work, the key state follows the tool's own keys, and Keywarden
// reports none of them. Text is read back with WM_GETTEXT.
#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "keywarden/win32/keywarden.h"
#include "platform/win32/win32_desktop.h"
#include "tests/windows/ime_target.h"
#include "tests/windows/notepad_testing.h"
#include "tests/windows/wine_testing.h"

using namespace Tsumiki::WineTesting;
using namespace std::chrono_literals;

namespace {

std::mutex reportsLock;
std::vector<WPARAM> reports;

LRESULT CALLBACK programProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == GetUniqueMessage()) {
    std::lock_guard<std::mutex> hold(reportsLock);
    reports.push_back(wParam);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int main() {
  const Notepad started = startNotepad();
  HANDLE notepad = started.process;
  HWND frame = started.frame, edit = started.edit;
  focus(frame);
  if (!waitUntil([&] { return Tsumiki::Win32Desktop::focusWindow() == edit; })) {
    desktopUnavailable("notepad's text field did not take the focus");
  }
  HWND program = makeWindow(L"DesktopTestProgram", programProc);
  WINE_CHECK(InstallHook(program));

  Tsumiki::Win32Desktop desktop;
  // 漢字, a lone lead byte at the end dropped.
  desktop.sendImeChars(
      "\x8a\xbf\x8e\x9a"
      "abc\x82");
  // Taken by the field when the call returns; wine's edit control turns each into a posted
  // WM_CHAR, so the text shows a moment later.
  WINE_CHECK(textBecomes(edit, L"\u6f22\u5b57abc"));
  desktop.sendImeChars("");

  // Keys: the tool's Shift applies to the key it sends; the key state follows its own keys.
  WINE_CHECK(desktop.isKeyReleased(VK_SHIFT));
  desktop.sendKey(VK_SHIFT, false);
  WINE_CHECK(!desktop.isKeyReleased(VK_SHIFT));
  desktop.sendKey('Y', false);
  desktop.sendKey('Y', true);
  desktop.sendKey(VK_SHIFT, true);
  WINE_CHECK(desktop.isKeyReleased(VK_SHIFT));
  desktop.sendKey('X', false);
  desktop.sendKey('X', true);
  WINE_CHECK(textBecomes(edit, L"\u6f22\u5b57abcYx"));
  WINE_CHECK(waitUntil([] { return GetAsyncKeyState(VK_SHIFT) >= 0; }));

  // Home is an extended key: the text goes in front.
  desktop.sendKey(VK_HOME, false);
  desktop.sendKey(VK_HOME, true);
  pump(300ms);
  desktop.sendImeChars("\x82\xa9");  // か
  WINE_CHECK(textBecomes(edit, L"\u304b\u6f22\u5b57abcYx"));
  desktop.sendKey(0, false);
  desktop.sendKey(255, false);

  pump(300ms);
  {
    std::lock_guard<std::mutex> hold(reportsLock);
    WINE_CHECK(reports.empty());
  }
  WINE_CHECK(UninstallHook());
  TerminateProcess(notepad, 0);
  CloseHandle(notepad);

  // An application that takes no messages: the text is given up after the first character's
  // time-out (waiting for the next ones too takes twice as long before wine counts it hung),
  // long before the application answers again.
  HANDLE targetProcess = startProgram("\"" + programDirectory() + "ime_target.exe\"");
  HWND target = nullptr;
  if (!waitUntil([&] { return (target = FindWindowW(ImeTarget::kClass, nullptr)) != nullptr; },
                 20000ms) ||
      !waitUntil([&] { return Tsumiki::Win32Desktop::focusWindow() == target; }, 20000ms)) {
    desktopUnavailable("the hanging application did not come up focused");
  }
  PostMessageW(target, ImeTarget::kHang, 60000, 0);
  pump(500ms);
  auto start = std::chrono::steady_clock::now();
  desktop.sendImeChars("abcdefgh");
  WINE_CHECK(std::chrono::steady_clock::now() - start < 5s);
  TerminateProcess(targetProcess, 0);
  CloseHandle(targetProcess);
  return result();
}
