// InputPilot.dll under wine: one install per session (also against another process, and taken
// over from a program that ended without uninstalling), the shared block's layout, the status
// requests changing the input context of a window in another process (ime_target.exe, which
// reads it back there), and the input messages InputIme sends. Wine runs the target's hook
// after the sender's SendMessage has returned, so every effect is waited for.
#include <windows.h>

#include <string>
#include <vector>

#include "inputpilot/win32/inputpilot.h"
#include "inputpilot/win32/shared_block.h"
#include "tests/windows/ime_target.h"
#include "tests/windows/wine_testing.h"

using namespace Tsumiki::WineTesting;
using namespace std::chrono_literals;

namespace {

// The block as another process sees it.
InputPilot::SharedBlock readBlock() {
  InputPilot::SharedBlock copy{};
  HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, InputPilot::kSharedName);
  if (!mapping) return copy;
  if (void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof copy)) {
    copy = *static_cast<InputPilot::SharedBlock*>(view);
    UnmapViewOfFile(view);
  }
  CloseHandle(mapping);
  return copy;
}

HWND target = nullptr;
LRESULT ask(UINT question, WPARAM wParam = 0) { return SendMessageW(target, question, wParam, 0); }
bool becomes(UINT question, LRESULT expected) {
  return waitUntil([&] { return ask(question) == expected; }, 3000ms);
}

}  // namespace

int main(int argc, char** argv) {
  // Run as another program: installs and ends without uninstalling; exit status 1 when the
  // install succeeded.
  if (argc > 1 && std::string(argv[1]) == "--install")
    return InstallInputPilot(makeWindow(L"InputPilotProgram"));

  HANDLE targetProcess = startProgram("\"" + programDirectory() + "ime_target.exe\"");
  if (!waitUntil([] { return (target = FindWindowW(ImeTarget::kClass, nullptr)) != nullptr; }) ||
      !waitUntil([] { return GetForegroundWindow() == target; })) {
    desktopUnavailable("the IME target did not come up focused");
  }
  HWND window = makeWindow(L"InputPilotProgram");

  WINE_CHECK(UninstallInputPilot());
  WINE_CHECK(readBlock().installed == 0);
  WINE_CHECK(InstallInputPilot(window));
  WINE_CHECK(!InstallInputPilot(window));
  WINE_CHECK(runSelf("--install") == 0);

  // The block: flag, padding, our window, the hook, the two messages named from one name.
  InputPilot::SharedBlock block = readBlock();
  std::string name = InputPilot::kSharedName;
  WINE_CHECK(block.installed == 1);
  WINE_CHECK(block.padding[0] == 0 && block.padding[1] == 0 && block.padding[2] == 0);
  WINE_CHECK(block.ownerWindow == static_cast<std::uint32_t>(reinterpret_cast<uintptr_t>(window)));
  WINE_CHECK(block.hook != 0);
  WINE_CHECK(block.statusMessage == RegisterWindowMessageA((name + name).c_str()));
  WINE_CHECK(block.inputMessage == RegisterWindowMessageA(name.c_str()));
  WINE_CHECK(block.statusMessage != block.inputMessage);

  // Status requests, read back inside the target. Conversion modes are set whole; the sentence
  // mode and the open state stay.
  WINE_CHECK(ask(ImeTarget::kOpen) == 0);
  WINE_CHECK(ask(ImeTarget::kConversion) == LRESULT(ImeTarget::kStartConversion));
  WINE_CHECK(SetCurrentWindowImeOn());
  WINE_CHECK(becomes(ImeTarget::kOpen, 1));
  WINE_CHECK(ask(ImeTarget::kHookLoaded) == 1);
  WINE_CHECK(SetCurrentWindowImeAlphaNum());
  WINE_CHECK(becomes(ImeTarget::kConversion, 0x8));
  WINE_CHECK(ask(ImeTarget::kOpen) == 1);
  WINE_CHECK(SetCurrentWindowImeNative());
  WINE_CHECK(becomes(ImeTarget::kConversion, 0x9));
  WINE_CHECK(SetCurrentWindowImeOff());
  WINE_CHECK(becomes(ImeTarget::kOpen, 0));
  WINE_CHECK(ask(ImeTarget::kConversion) == 0x9);
  WINE_CHECK(ask(ImeTarget::kSentence) == LRESULT(ImeTarget::kStartSentence));

  // Input messages: one per character, (lead, trail) or (0, byte); a lone lead byte at the end
  // of a text and an empty text send nothing.
  WINE_CHECK(InputIme("\x82\xa9\x82\xc8"));  // かな
  WINE_CHECK(InputIme("abc"));
  WINE_CHECK(InputIme("\x82"));
  WINE_CHECK(InputIme(""));
  WINE_CHECK(InputIme("z"));
  std::vector<LRESULT> expected = {0x82A9, 0x82C8, 0x61, 0x62, 0x63, 0x7A};
  WINE_CHECK(becomes(ImeTarget::kInputCount, LRESULT(expected.size())));
  std::vector<LRESULT> got;
  for (size_t i = 0; i < expected.size(); ++i) got.push_back(ask(ImeTarget::kInput, i));
  WINE_CHECK(got == expected);

  WINE_CHECK(UninstallInputPilot());
  block = readBlock();
  WINE_CHECK(block.installed == 0 && block.hook == 0);
  // Without the hook the requests reach nobody.
  SetCurrentWindowImeOn();
  pump(500ms);
  WINE_CHECK(ask(ImeTarget::kOpen) == 0);

  // A program that ended without uninstalling leaves the block installed; the next one takes
  // over, since that program's window is gone.
  WINE_CHECK(runSelf("--install") == 1);
  WINE_CHECK(readBlock().installed == 1);
  WINE_CHECK(InstallInputPilot(window));
  WINE_CHECK(SetCurrentWindowImeOn());
  WINE_CHECK(becomes(ImeTarget::kOpen, 1));
  WINE_CHECK(UninstallInputPilot());

  PostMessageW(target, WM_CLOSE, 0, 0);
  WaitForSingleObject(targetProcess, 5000);
  CloseHandle(targetProcess);
  return result();
}
