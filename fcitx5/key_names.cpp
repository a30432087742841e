/*
 * Turns a VK into a panel label through the layout's unshifted keysym, and a bare keysym into a VK
 * through vkForKeysyms().
 */
#include "fcitx5/key_names.h"

#include <xkbcommon/xkbcommon.h>

#include "fcitx5/xkb_vk_map.h"
#include "platform/keys/vk_keysym.h"

namespace Tsumiki {

std::string keyLabel(const XkbVkMap& keymap, int vk) {
  const std::optional<XkbVkMap::Key> key = keymap.keyForVk(vk);
  if (!key) return "?";
  const xkb_keysym_t sym = xkb_keysym_to_upper(key->unshifted);
  char text[64] = {};
  // Keysyms 0x21 to 0x7E equal their ASCII codes: 0x41 gives "A".
  if (sym > 0x20 && sym < 0x7F) return std::string(1, static_cast<char>(sym));
  if (xkb_keysym_get_name(sym, text, sizeof text) > 0) return text;
  return "?";
}

int vkForSym(std::uint32_t sym) {
  const xkb_keysym_t lower = xkb_keysym_to_lower(sym);
  // For 0x41 the pair is 0x61 and 0x41; if that finds nothing, 0x61 is tried alone.
  const int vk = vkForKeysyms(lower, sym);
  return vk ? vk : vkForKeysyms(lower, XKB_KEY_NoSymbol);
}

}  // namespace Tsumiki
