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
  // The keycode that sends `vk` (of several, one named by both its keysyms, else the lowest;
  // the side's own key for 0xA0..0xA5);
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
  std::array<bool, 256> namedByBoth{};    // the shifted keysym decided its VK
  KeyCode findKeycodeForVk(int vk) const;

  std::array<KeyCode, 256> sendCode{};  // keycodeForVk, by VK
  std::vector<KeyCode> spare;
  int minCode = 8;
  int maxCode = 255;
};

// Asks for XKB's notices of keymap changes on `display` (a client that uses XKB, as Xlib does,
// gets no core MappingNotify). Returns XKB's event base, or -1 when the server has no XKB.
int watchKeymapChanges(Display* display);
// True when `event` tells of a change of keysyms: `first` and `count` name the keycodes
// changed, count 0 meaning the whole keymap. Keeps Xlib's own copy of the mapping current.
bool isKeymapChange(XEvent& event, int xkbEventBase, int& first, int& count);
// True when `event` tells of a change of the modifier map (which keycodes are Shift, Control
// ...): `first` and `count` as above.
bool isModifierMapChange(const XEvent& event, int xkbEventBase, int& first, int& count);

}  // namespace Tsumiki
