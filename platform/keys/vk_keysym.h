// Windows virtual-key codes for keysyms (X11 and xkbcommon share their values), with Windows'
// meaning on the US and JIS (jp106) layouts. A key is named by what it produces: its unshifted
// and shifted keysyms. Shared by every desktop backend; needs no display library.
#pragma once

#include <cstdint>

namespace Tsumiki {

// Windows virtual-key codes the layer names itself.
namespace Vk {
constexpr int Shift = 0x10, Control = 0x11, Menu = 0x12, Kana = 0x15;
constexpr int Convert = 0x1C, NonConvert = 0x1D;
constexpr int LShift = 0xA0, RShift = 0xA1, LControl = 0xA2, RControl = 0xA3, LMenu = 0xA4,
              RMenu = 0xA5;
}  // namespace Vk

// The VK code of a key whose first two keysym columns are `unshifted` and `shifted`
// (0, NoSymbol, where empty); 0 when the key has no VK meaning. Shift, Control and Alt answer
// the side-neutral codes 0x10, 0x11 and 0x12.
int vkForKeysyms(std::uint32_t unshifted, std::uint32_t shifted);

// For the side-specific codes 0xA0..0xA5: the keysym of that side's key; otherwise 0.
std::uint32_t sideKeysymForVk(int vk);

}  // namespace Tsumiki
