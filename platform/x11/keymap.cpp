#include "platform/x11/keymap.h"

#include <X11/XKBlib.h>

#include "platform/x11/vk_keysym.h"

namespace Tsumiki {

void Keymap::load(Display* display) {
  vkOf.fill(0);
  sendCode.fill(0);
  namedByBoth.fill(false);
  unshiftedOf.fill(NoSymbol);
  spare.clear();
  XDisplayKeycodes(display, &minCode, &maxCode);
  int perCode = 0;
  KeySym* syms =
      XGetKeyboardMapping(display, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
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
    int vk = vkForKeysyms(unshifted, shifted);
    vkOf[code] = static_cast<unsigned char>(vk);
    namedByBoth[code] = vk != vkForKeysyms(unshifted, NoSymbol);
  }
  XFree(syms);
  // Sending looks its keycode up for every key.
  for (int vk = 0; vk < 256; ++vk) sendCode[vk] = findKeycodeForVk(vk);
}

int Keymap::vkForKeycode(int keycode) const {
  return keycode >= 0 && keycode < 256 ? vkOf[keycode] : 0;
}

KeyCode Keymap::keycodeForVk(int vk) const { return vk >= 0 && vk < 256 ? sendCode[vk] : 0; }

KeyCode Keymap::findKeycodeForVk(int vk) const {
  // On JIS both the ro key ("\_") and the ISO key ("<>") mean 0xE2: the ro key is meant.
  std::vector<KeyCode> codes = keycodesForVk(vk);
  for (KeyCode code : codes) {
    if (namedByBoth[code]) return code;
  }
  return codes.empty() ? 0 : codes.front();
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

int watchKeymapChanges(Display* display) {
  int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (!XkbQueryExtension(display, &opcode, &event, &error, &major, &minor)) return -1;
  unsigned mask = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
  XkbSelectEvents(display, XkbUseCoreKbd, mask, mask);
  return event;
}

bool isKeymapChange(XEvent& event, int xkbEventBase, int& first, int& count) {
  if (event.type == MappingNotify) {
    XRefreshKeyboardMapping(&event.xmapping);
    if (event.xmapping.request != MappingKeyboard) return false;
    first = event.xmapping.first_keycode;
    count = event.xmapping.count;
    return true;
  }
  if (xkbEventBase < 0 || event.type != xkbEventBase) return false;
  const XkbEvent& xkb = reinterpret_cast<const XkbEvent&>(event);
  if (xkb.any.xkb_type == XkbNewKeyboardNotify) {
    first = 0;
    count = 0;
    return true;
  }
  if (xkb.any.xkb_type == XkbMapNotify && (xkb.map.changed & XkbKeySymsMask)) {
    XkbRefreshKeyboardMapping(const_cast<XkbMapNotifyEvent*>(&xkb.map));
    first = xkb.map.first_key_sym;
    count = xkb.map.num_key_syms;
    return true;
  }
  return false;
}

bool isModifierMapChange(const XEvent& event, int xkbEventBase, int& first, int& count) {
  first = count = 0;
  if (event.type == MappingNotify) return event.xmapping.request == MappingModifier;
  if (xkbEventBase < 0 || event.type != xkbEventBase) return false;
  const XkbEvent& xkb = reinterpret_cast<const XkbEvent&>(event);
  if (xkb.any.xkb_type == XkbNewKeyboardNotify) return true;
  if (xkb.any.xkb_type != XkbMapNotify || !(xkb.map.changed & XkbModifierMapMask)) return false;
  first = xkb.map.first_modmap_key;
  count = xkb.map.num_modmap_keys;
  return true;
}

}  // namespace Tsumiki
