// A keyboard layout seen as virtual-key codes, from xkbcommon's keymap of that layout (the
// keycodes fcitx5 reports are xkb keycodes on X11 and Wayland alike).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace Tsumiki {

class XkbVkMap {
 public:
  // `layout` as fcitx5 names it: "us", "jp", or "layout-variant" ("us-dvorak"). Throws
  // std::runtime_error when xkbcommon cannot build that keymap.
  explicit XkbVkMap(const std::string& layout);

  // 0 when the keycode means no VK.
  int vkForKeycode(std::uint32_t keycode) const;

  struct Key {
    std::uint32_t keycode;
    std::uint32_t unshifted;
    std::uint32_t shifted;  // the unshifted keysym again when the key has no second level
  };
  // The key that sends `vk`: of several, one named by both its keysyms, else the lowest; the
  // side's own key for 0xA0..0xA5, the left one for 0x10..0x12. Nothing when no key has it.
  std::optional<Key> keyForVk(int vk) const;

 private:
  static constexpr std::size_t kCodes = 256;
  std::array<std::uint32_t, kCodes> unshiftedOf{};
  std::array<std::uint32_t, kCodes> shiftedOf{};
  std::array<unsigned char, kCodes> vkOf{};
  std::array<bool, kCodes> namedByBoth{};
};

}  // namespace Tsumiki
