// Keys by name for the input panel, and a VK for events that come without a keycode.
#pragma once

#include <cstdint>
#include <string>

namespace Tsumiki {

class XkbVkMap;

// What the key of `vk` shows on the panel: its character in upper case ("A", "1", ";"), else
// its keysym name ("space", "Return"); "?" when no key of the layout produces it.
std::string keyLabel(const XkbVkMap& keymap, int vk);

// The VK of a keysym alone (an event a frontend made up without a keycode); 0 for none.
int vkForSym(std::uint32_t sym);

}  // namespace Tsumiki
