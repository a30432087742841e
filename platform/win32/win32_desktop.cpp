#include "platform/win32/win32_desktop.h"

#include <cstdio>

#include "keywarden/win32/keywarden.h"
#include "text/sjis_char.h"

namespace Tsumiki {
namespace {

constexpr UINT kShiftJis = 932;
constexpr UINT kCharTimeoutMs = 3000;

bool isExtended(int vk) {
  switch (vk) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
    case VK_DIVIDE:
    case VK_NUMLOCK:
    case VK_RCONTROL:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
      return true;
    default:
      return false;
  }
}

// Joins the foreground thread's input to ours for as long as it lives, so that GetFocus sees
// that thread's focus.
class AttachedInput {
 public:
  explicit AttachedInput(DWORD other) : self(GetCurrentThreadId()), other(other) {
    attached = other && other != self && AttachThreadInput(self, other, TRUE);
  }
  ~AttachedInput() {
    if (attached) AttachThreadInput(self, other, FALSE);
  }
  AttachedInput(const AttachedInput&) = delete;
  AttachedInput& operator=(const AttachedInput&) = delete;

 private:
  DWORD self, other;
  bool attached = false;
};

}  // namespace

std::wstring sjisToUtf16(const std::string& text) {
  std::wstring utf16;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t length = sjisCharLength(text[i]);
    if (i + length > text.size()) break;
    wchar_t converted[4];
    int count = MultiByteToWideChar(kShiftJis, MB_ERR_INVALID_CHARS, text.data() + i,
                                    static_cast<int>(length), converted, 4);
    utf16.append(converted, count > 0 ? count : 0);
    i += length - 1;
  }
  return utf16;
}

void Win32Desktop::sendKey(int vk, bool up) {
  if (vk <= 0 || vk >= 255) return;
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = static_cast<WORD>(vk);
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (isExtended(vk) ? KEYEVENTF_EXTENDEDKEY : 0);
  input.ki.dwExtraInfo = KEYWARDEN_OWN_KEY;
  if (SendInput(1, &input, sizeof input) == 1) held[vk] = !up;
}

bool Win32Desktop::isKeyReleased(int vk) {
  if (vk <= 0 || vk >= 255) return true;
  return !held[vk] && !(GetAsyncKeyState(vk) & 0x8000);
}

HWND Win32Desktop::focusWindow() {
  HWND foreground = GetForegroundWindow();
  if (!foreground) return nullptr;
  AttachedInput attached(GetWindowThreadProcessId(foreground, nullptr));
  HWND focus = GetFocus();
  return focus ? focus : foreground;
}

void Win32Desktop::sendImeChars(const std::string& text) {
  std::wstring utf16 = sjisToUtf16(text);
  // The threads' input stays joined only while the focus is asked for: a hung application must
  // not take our thread's input state with it.
  HWND focus = focusWindow();
  if (!focus) return;
  for (wchar_t unit : utf16) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(focus, WM_IME_CHAR, unit, 1, SMTO_NORMAL | SMTO_ABORTIFHUNG,
                             kCharTimeoutMs, &answer)) {
      std::fprintf(stderr, "win32: the focused window does not take typed text; text dropped\n");
      return;
    }
  }
}

}  // namespace Tsumiki
