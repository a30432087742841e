// The keyboard's current mapping seen as virtual-key codes: keycode -> VK for reporting keys,
// VK -> keycodes for sending them, and the spare keycodes (bound to nothing) for typing text.
#pragma once

#include <X11/Xlib.h>

#include <array>
#include <vector>

namespace Tsumiki {

// A snapshot; call load() again after a MappingNotify that is not one's own. Plain data, no
// connection kept; not thread-safe.
class Keymap {
 public:
  // Reads the mapping through `display` (one round trip).
  void load(Display* display);

  // 0 when the keycode means no VK.
  int vkForKeycode(int keycode) const;
  // The keycode that sends `vk` (the lowest of several; the side's own key for 0xA0..0xA5);
  // 0 when no key of the keyboard produces it.
  KeyCode keycodeForVk(int vk) const;
  // Every keycode that means `vk` (for key-state queries).
  std::vector<KeyCode> keycodesForVk(int vk) const;
  // Keycodes with no keysym at all, ascending.
  const std::vector<KeyCode>& spareKeycodes() const { return spare; }
  // The keysym of the keycode's first column (NoSymbol for none).
  KeySym unshiftedKeysym(int keycode) const {
    return keycode >= 0 && keycode < 256 ? unshiftedOf[keycode] : NoSymbol;
  }
  int minKeycode() const { return minCode; }
  int maxKeycode() const { return maxCode; }

 private:
  std::array<unsigned char, 256> vkOf{};  // by keycode
  std::array<KeySym, 256> unshiftedOf{};  // by keycode
  std::vector<KeyCode> spare;
  int minCode = 8;
  int maxCode = 255;
};

}  // namespace Tsumiki
