#include "platform/keys/vk_keysym.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <iterator>

namespace Tsumiki {
namespace {

struct KeyName {
  std::uint32_t unshifted;
  std::uint32_t shifted;  // XKB_KEY_NoSymbol: any second column
  int vk;
};

// Keys told apart by both columns come first: the same unshifted keysym means another VK on
// the JIS layout (";+" is 0xBB there, ";:" 0xBA on US; "\_" is the JIS ro key 0xE2).
const KeyName kNames[] = {
    {XKB_KEY_semicolon, XKB_KEY_plus, 0xBB},
    {XKB_KEY_backslash, XKB_KEY_underscore, 0xE2},
    {XKB_KEY_KP_Insert, XKB_KEY_KP_0, 0x60},
    {XKB_KEY_KP_End, XKB_KEY_KP_1, 0x61},
    {XKB_KEY_KP_Down, XKB_KEY_KP_2, 0x62},
    {XKB_KEY_KP_Next, XKB_KEY_KP_3, 0x63},
    {XKB_KEY_KP_Left, XKB_KEY_KP_4, 0x64},
    {XKB_KEY_KP_Begin, XKB_KEY_KP_5, 0x65},
    {XKB_KEY_KP_Right, XKB_KEY_KP_6, 0x66},
    {XKB_KEY_KP_Home, XKB_KEY_KP_7, 0x67},
    {XKB_KEY_KP_Up, XKB_KEY_KP_8, 0x68},
    {XKB_KEY_KP_Prior, XKB_KEY_KP_9, 0x69},
    {XKB_KEY_KP_Delete, XKB_KEY_KP_Decimal, 0x6E},
    // OEM keys by their unshifted character.
    {XKB_KEY_semicolon, XKB_KEY_NoSymbol, 0xBA},
    {XKB_KEY_colon, XKB_KEY_NoSymbol, 0xBA},
    {XKB_KEY_equal, XKB_KEY_NoSymbol, 0xBB},
    {XKB_KEY_comma, XKB_KEY_NoSymbol, 0xBC},
    {XKB_KEY_minus, XKB_KEY_NoSymbol, 0xBD},
    {XKB_KEY_period, XKB_KEY_NoSymbol, 0xBE},
    {XKB_KEY_slash, XKB_KEY_NoSymbol, 0xBF},
    {XKB_KEY_grave, XKB_KEY_NoSymbol, 0xC0},
    {XKB_KEY_at, XKB_KEY_NoSymbol, 0xC0},
    {XKB_KEY_bracketleft, XKB_KEY_NoSymbol, 0xDB},
    {XKB_KEY_backslash, XKB_KEY_NoSymbol, 0xDC},
    {XKB_KEY_bracketright, XKB_KEY_NoSymbol, 0xDD},
    {XKB_KEY_apostrophe, XKB_KEY_NoSymbol, 0xDE},
    {XKB_KEY_asciicircum, XKB_KEY_NoSymbol, 0xDE},
    {XKB_KEY_less, XKB_KEY_NoSymbol, 0xE2},
    // Editing and control keys.
    {XKB_KEY_BackSpace, XKB_KEY_NoSymbol, 0x08},
    {XKB_KEY_Tab, XKB_KEY_NoSymbol, 0x09},
    {XKB_KEY_ISO_Left_Tab, XKB_KEY_NoSymbol, 0x09},
    {XKB_KEY_Clear, XKB_KEY_NoSymbol, 0x0C},
    {XKB_KEY_Return, XKB_KEY_NoSymbol, 0x0D},
    {XKB_KEY_KP_Enter, XKB_KEY_NoSymbol, 0x0D},
    {XKB_KEY_Shift_L, XKB_KEY_NoSymbol, 0x10},
    {XKB_KEY_Shift_R, XKB_KEY_NoSymbol, 0x10},
    {XKB_KEY_Control_L, XKB_KEY_NoSymbol, 0x11},
    {XKB_KEY_Control_R, XKB_KEY_NoSymbol, 0x11},
    {XKB_KEY_Alt_L, XKB_KEY_NoSymbol, 0x12},
    {XKB_KEY_Alt_R, XKB_KEY_NoSymbol, 0x12},
    {XKB_KEY_Meta_L, XKB_KEY_NoSymbol, 0x12},
    {XKB_KEY_Meta_R, XKB_KEY_NoSymbol, 0x12},
    {XKB_KEY_Pause, XKB_KEY_NoSymbol, 0x13},
    {XKB_KEY_Caps_Lock, XKB_KEY_NoSymbol, 0x14},
    {XKB_KEY_Hiragana_Katakana, XKB_KEY_NoSymbol, 0x15},
    {XKB_KEY_Kanji, XKB_KEY_NoSymbol, 0x19},
    {XKB_KEY_Escape, XKB_KEY_NoSymbol, 0x1B},
    {XKB_KEY_Henkan_Mode, XKB_KEY_NoSymbol, 0x1C},
    {XKB_KEY_Muhenkan, XKB_KEY_NoSymbol, 0x1D},
    {XKB_KEY_space, XKB_KEY_NoSymbol, 0x20},
    {XKB_KEY_Prior, XKB_KEY_NoSymbol, 0x21},
    {XKB_KEY_Next, XKB_KEY_NoSymbol, 0x22},
    {XKB_KEY_End, XKB_KEY_NoSymbol, 0x23},
    {XKB_KEY_Home, XKB_KEY_NoSymbol, 0x24},
    {XKB_KEY_Left, XKB_KEY_NoSymbol, 0x25},
    {XKB_KEY_Up, XKB_KEY_NoSymbol, 0x26},
    {XKB_KEY_Right, XKB_KEY_NoSymbol, 0x27},
    {XKB_KEY_Down, XKB_KEY_NoSymbol, 0x28},
    {XKB_KEY_Select, XKB_KEY_NoSymbol, 0x29},
    {XKB_KEY_Print, XKB_KEY_NoSymbol, 0x2C},
    {XKB_KEY_Insert, XKB_KEY_NoSymbol, 0x2D},
    {XKB_KEY_Delete, XKB_KEY_NoSymbol, 0x2E},
    {XKB_KEY_Help, XKB_KEY_NoSymbol, 0x2F},
    {XKB_KEY_Super_L, XKB_KEY_NoSymbol, 0x5B},
    {XKB_KEY_Super_R, XKB_KEY_NoSymbol, 0x5C},
    {XKB_KEY_Menu, XKB_KEY_NoSymbol, 0x5D},
    {XKB_KEY_KP_Multiply, XKB_KEY_NoSymbol, 0x6A},
    {XKB_KEY_KP_Add, XKB_KEY_NoSymbol, 0x6B},
    {XKB_KEY_KP_Separator, XKB_KEY_NoSymbol, 0x6C},
    {XKB_KEY_KP_Subtract, XKB_KEY_NoSymbol, 0x6D},
    {XKB_KEY_KP_Divide, XKB_KEY_NoSymbol, 0x6F},
    {XKB_KEY_Num_Lock, XKB_KEY_NoSymbol, 0x90},
    {XKB_KEY_Scroll_Lock, XKB_KEY_NoSymbol, 0x91},
    {XKB_KEY_Eisu_toggle, XKB_KEY_NoSymbol, 0xF0},
    {XKB_KEY_Zenkaku_Hankaku, XKB_KEY_NoSymbol, 0xF3},
};

}  // namespace

int vkForKeysyms(std::uint32_t unshifted, std::uint32_t shifted) {
  if (unshifted >= XKB_KEY_a && unshifted <= XKB_KEY_z)
    return static_cast<int>('A' + (unshifted - XKB_KEY_a));
  if (unshifted >= XKB_KEY_A && unshifted <= XKB_KEY_Z) return static_cast<int>(unshifted);
  if (unshifted >= XKB_KEY_0 && unshifted <= XKB_KEY_9) return static_cast<int>(unshifted);
  if (unshifted >= XKB_KEY_F1 && unshifted <= XKB_KEY_F24)
    return static_cast<int>(0x70 + (unshifted - XKB_KEY_F1));
  for (const KeyName& name : kNames) {
    if (name.unshifted == unshifted &&
        (name.shifted == XKB_KEY_NoSymbol || name.shifted == shifted)) {
      return name.vk;
    }
  }
  return 0;
}

std::uint32_t sideKeysymForVk(int vk) {
  static const std::uint32_t sides[] = {XKB_KEY_Shift_L,   XKB_KEY_Shift_R, XKB_KEY_Control_L,
                                        XKB_KEY_Control_R, XKB_KEY_Alt_L,   XKB_KEY_Alt_R};
  if (vk >= Vk::LShift && vk < Vk::LShift + static_cast<int>(std::size(sides))) {
    return sides[vk - Vk::LShift];
  }
  return XKB_KEY_NoSymbol;
}

}  // namespace Tsumiki
