// The Windows desktop: keystrokes through SendInput, marked as the tool's own so that
// Keywarden.dll neither reports nor stops them; key state as the applications see it; text as
// WM_IME_CHAR characters to the focused window of the foreground application. Input-method and
// window requests are not this backend's: the program puts it together with InputPilot.dll
// and its own windows.
#pragma once

#include <windows.h>

#include <bitset>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace Tsumiki {

class Win32Desktop : public Desktop {
 public:
  // A VK outside 1..254 is dropped. Navigation keys go as extended keys: without the flag
  // Windows takes them for the numeric keypad's (Shift+arrow would not select with Num Lock).
  void sendKey(int vk, bool up) override;
  // Down when the desktop's key state says so or the tool pressed it and has not released it:
  // a thread's own state (GetKeyState) is only sure to follow the keys its own windows take,
  // and the desktop's may not have taken in a keystroke sent an instant ago.
  bool isKeyReleased(int vk) override;
  // Each Shift_JIS character (a byte from 0x80 up leads a pair; a lone lead byte at the end is
  // dropped) as UTF-16 WM_IME_CHAR messages, sent one by one so that they arrive in order;
  // returns when the window has taken the last (one that makes WM_CHAR of them by posting may
  // show them a moment later).
  // An application that does not take a character within a few seconds gets none of the
  // rest, so a hung application cannot hang the tool.
  void sendImeChars(const std::string& text) override;
  void setImeStatus(ImeRequest) override {}
  void inputIme(const std::string&) override {}
  void frameRequest(FrameRequest) override {}

  // The window typed text goes to: the foreground thread's focus, else the foreground window.
  static HWND focusWindow();

 private:
  std::bitset<256> held;  // VKs the tool has pressed and not released
};

// Shift_JIS (code page 932) text as UTF-16, character by character as the item model splits
// it; a character that code page 932 does not hold is dropped.
std::wstring sjisToUtf16(const std::string& text);

}  // namespace Tsumiki
