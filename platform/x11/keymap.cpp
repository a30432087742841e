#include "platform/x11/keymap.h"

#include "platform/x11/vk_keysym.h"

namespace Tsumiki {

void Keymap::load(Display* display) {
  vkOf.fill(0);
  unshiftedOf.fill(NoSymbol);
  spare.clear();
  XDisplayKeycodes(display, &minCode, &maxCode);
  int perCode = 0;
  KeySym* syms = XGetKeyboardMapping(display, static_cast<KeyCode>(minCode),
                                     maxCode - minCode + 1, &perCode);
  if (!syms) return;
  for (int code = minCode; code <= maxCode; ++code) {
    const KeySym* row = syms + (code - minCode) * perCode;
    bool empty = true;
    for (int i = 0; i < perCode; ++i) empty = empty && row[i] == NoSymbol;
    if (empty) {
      spare.push_back(static_cast<KeyCode>(code));
      continue;
    }
    KeySym unshifted = row[0];
    KeySym shifted = perCode > 1 ? row[1] : NoSymbol;
    unshiftedOf[code] = unshifted;
    vkOf[code] = static_cast<unsigned char>(vkForKeysyms(unshifted, shifted));
  }
  XFree(syms);
}

int Keymap::vkForKeycode(int keycode) const {
  return keycode >= 0 && keycode < 256 ? vkOf[keycode] : 0;
}

KeyCode Keymap::keycodeForVk(int vk) const {
  KeySym side = sideKeysymForVk(vk);
  for (int code = minCode; code <= maxCode; ++code) {
    if (side != NoSymbol ? unshiftedOf[code] == side : (vk > 0 && vkOf[code] == vk)) {
      return static_cast<KeyCode>(code);
    }
  }
  return 0;
}

std::vector<KeyCode> Keymap::keycodesForVk(int vk) const {
  std::vector<KeyCode> codes;
  KeySym side = sideKeysymForVk(vk);
  for (int code = minCode; code <= maxCode; ++code) {
    if (side != NoSymbol ? unshiftedOf[code] == side : (vk > 0 && vkOf[code] == vk)) {
      codes.push_back(static_cast<KeyCode>(code));
    }
  }
  return codes;
}

}  // namespace Tsumiki
