// The Windows backend, after the keys a killed copy of the program left down are let go.
#include <windows.h>

#include "app/native_desktop.h"
#include "keywarden/win32/keywarden.h"
#include "platform/win32/win32_desktop.h"

namespace {

bool isMouseButton(int vk) {
  return vk == VK_LBUTTON || vk == VK_RBUTTON || vk == VK_MBUTTON || vk == VK_XBUTTON1 ||
         vk == VK_XBUTTON2 || vk == VK_CANCEL;
}

// A copy of the program that was killed while an action held a key leaves that key down in
// the desktop's key state, and nothing would ever release it. Which keys it held is known to
// no one, so every key down now is released: one the user really holds gets its release a
// moment early, which costs nothing (a held key that repeats is pressed again by its repeat).
void releaseKeysLeftDown() {
  for (int vk = 1; vk < 255; ++vk) {
    if (isMouseButton(vk) || (GetAsyncKeyState(vk) & 0x8000) == 0) continue;
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = static_cast<WORD>(vk);
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    input.ki.dwExtraInfo = KEYWARDEN_OWN_KEY;
    SendInput(1, &input, sizeof input);
  }
}

}  // namespace

std::unique_ptr<Tsumiki::Desktop> createSystemDesktop() {
  releaseKeysLeftDown();
  return std::make_unique<Tsumiki::Win32Desktop>();
}
