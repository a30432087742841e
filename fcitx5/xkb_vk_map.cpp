/*
 * Compiles a layout with xkbcommon once, in the constructor, and copies the first two shift levels
 * of its first group into tables indexed by keycode. The keymap is then released, and lookups in
 * both directions read the tables alone. A zero entry means that the keycode has no keysym or no
 * VK.
 */
#include "fcitx5/xkb_vk_map.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "platform/keys/vk_keysym.h"

namespace Tsumiki {
namespace {

struct ContextDeleter {
  void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct KeymapDeleter {
  void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};

// A level may hold several keysyms; the first one stands for the key.
std::uint32_t symAt(xkb_keymap* keymap, xkb_keycode_t code, xkb_level_index_t level) {
  const xkb_keysym_t* syms = nullptr;
  int count = xkb_keymap_key_get_syms_by_level(keymap, code, 0, level, &syms);
  return count > 0 ? syms[0] : XKB_KEY_NoSymbol;
}

}  // namespace

XkbVkMap::XkbVkMap(const std::string& layout) {
  std::unique_ptr<xkb_context, ContextDeleter> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
  if (!context) throw std::runtime_error("xkbcommon: no context");
  // Splits at the first dash: "us-dvorak" gives "us" and "dvorak", and a plain "jp" gets an empty
  // variant.
  const std::size_t dash = layout.find('-');
  const std::string name = layout.substr(0, dash);
  const std::string variant = dash == std::string::npos ? "" : layout.substr(dash + 1);
  xkb_rule_names names{"evdev", "pc105", name.c_str(), variant.c_str(), nullptr};
  std::unique_ptr<xkb_keymap, KeymapDeleter> keymap(
      xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
  if (!keymap) throw std::runtime_error("xkbcommon: no keymap for the layout \"" + layout + "\"");
  // Keymaps can have keycodes above 255, which would run past the tables.
  const xkb_keycode_t last = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(keymap.get()),
                                                     static_cast<xkb_keycode_t>(kCodes - 1));
  for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap.get()); code <= last; ++code) {
    const std::uint32_t unshifted = symAt(keymap.get(), code, 0);
    if (unshifted == XKB_KEY_NoSymbol) continue;
    std::uint32_t shifted = XKB_KEY_NoSymbol;
    if (xkb_keymap_num_levels_for_key(keymap.get(), code, 0) > 1)
      shifted = symAt(keymap.get(), code, 1);
    unshiftedOf[code] = unshifted;
    shiftedOf[code] = shifted == XKB_KEY_NoSymbol ? unshifted : shifted;
    const int vk = vkForKeysyms(unshifted, shifted);
    vkOf[code] = static_cast<unsigned char>(vk);
    namedByBoth[code] = vk != vkForKeysyms(unshifted, XKB_KEY_NoSymbol);
  }
}

int XkbVkMap::vkForKeycode(std::uint32_t keycode) const {
  return keycode < kCodes ? vkOf[keycode] : 0;
}

std::optional<XkbVkMap::Key> XkbVkMap::keyForVk(int vk) const {
  std::uint32_t side = sideKeysymForVk(vk);
  // The side codes come in left/right pairs, hence the factor 2: Control, 0x11, becomes 0xA0 + 2 *
  // 1 = 0xA2, the left one.
  if (vk == Vk::Shift || vk == Vk::Control || vk == Vk::Menu)
    side = sideKeysymForVk(Vk::LShift + 2 * (vk - Vk::Shift));
  std::optional<std::size_t> found;
  for (std::size_t code = 0; code < kCodes; ++code) {
    // Without the vk > 0 test, 0 would match every unmapped keycode.
    const bool means = side != XKB_KEY_NoSymbol ? unshiftedOf[code] == side
                                                : (vk > 0 && vk < 256 && vkOf[code] == vk);
    if (!means) continue;
    // The scan ascends, so the lowest match stays unless a later one is the first named by both
    // keysyms.
    if (!found || (namedByBoth[code] && !namedByBoth[*found])) found = code;
  }
  if (!found) return std::nullopt;
  return Key{static_cast<std::uint32_t>(*found), unshiftedOf[*found], shiftedOf[*found]};
}

}  // namespace Tsumiki
