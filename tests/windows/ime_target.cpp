// The application InputPilot acts on, in a wine process of its own that does not link
// InputPilot.dll (only the hook brings it in). It takes the focus and answers the test's
// questions about its input context and the InputPilot messages its window got.
#include <windows.h>

#include <imm.h>

#include <string>
#include <vector>

#include "inputpilot/win32/shared_block.h"
#include "tests/windows/ime_target.h"
#include "tests/windows/wine_testing.h"

namespace {

std::vector<LRESULT> inputs;  // (wParam << 8) | lParam of each input message

LRESULT readContext(HWND window, UINT question) {
  HIMC context = ImmGetContext(window);
  DWORD conversion = 0, sentence = 0;
  ImmGetConversionStatus(context, &conversion, &sentence);
  LRESULT answer = question == ImeTarget::kOpen         ? ImmGetOpenStatus(context)
                   : question == ImeTarget::kConversion ? LRESULT(conversion)
                                                        : LRESULT(sentence);
  ImmReleaseContext(window, context);
  return answer;
}

LRESULT CALLBACK targetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static const UINT input = RegisterWindowMessageA(InputPilot::kSharedName);
  if (message == input) inputs.push_back(LRESULT((wParam << 8) | (lParam & 0xFF)));
  switch (message) {
    case ImeTarget::kOpen:
    case ImeTarget::kConversion:
    case ImeTarget::kSentence:
      return readContext(window, message);
    case ImeTarget::kInputCount:
      return LRESULT(inputs.size());
    case ImeTarget::kInput:
      return wParam < inputs.size() ? inputs[wParam] : -1;
    case ImeTarget::kHookLoaded:
      return GetModuleHandleA("InputPilot.dll") != nullptr;
    case ImeTarget::kHang:
      Sleep(static_cast<DWORD>(wParam));
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int main() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = targetProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = ImeTarget::kClass;
  RegisterClassW(&windowClass);
  HWND window =
      CreateWindowExW(0, ImeTarget::kClass, ImeTarget::kClass, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20,
                      20, 300, 200, nullptr, nullptr, windowClass.hInstance, nullptr);
  if (!window) Tsumiki::WineTesting::desktopUnavailable("the IME target has no window");
  HIMC context = ImmGetContext(window);
  ImmSetOpenStatus(context, FALSE);
  ImmSetConversionStatus(context, ImeTarget::kStartConversion, ImeTarget::kStartSentence);
  ImmReleaseContext(window, context);
  Tsumiki::WineTesting::focus(window);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
