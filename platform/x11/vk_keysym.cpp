/*
 * Turns a key's first two keysym columns into a virtual-key code, and the side-specific modifier
 * codes back into keysyms. vkForKeysyms settles letters, digits and function keys by arithmetic
 * and looks the rest up in kNames, where the first fitting row wins. The table's order is thus
 * part of its meaning: a row that needs both columns has to stand above the row for the same
 * keysym that takes any second column. The table gives left and right Shift, Control and Alt one
 * code per pair, so sideKeysymForVk supplies the side.
 */
#include "platform/x11/vk_keysym.h"

#define XK_MISCELLANY
#define XK_LATIN1
#define XK_XKB_KEYS
#include <X11/keysymdef.h>

#include <iterator>

namespace Tsumiki {
namespace {

// A row with a real `shifted` fits that pair alone: semicolon with plus gives 0xBB, while
// semicolon with colon passes that row by and reaches the later one, 0xBA.
struct KeyName {
  KeySym unshifted;
  KeySym shifted;  // NoSymbol: any second column
  int vk;
};

// Keys told apart by both columns come first: the same unshifted keysym means another VK on
// the JIS layout (";+" is 0xBB there, ";:" 0xBA on US; "\_" is the JIS ro key 0xE2).
const KeyName kNames[] = {
    {XK_semicolon, XK_plus, 0xBB},
    {XK_backslash, XK_underscore, 0xE2},
    {XK_KP_Insert, XK_KP_0, 0x60},
    {XK_KP_End, XK_KP_1, 0x61},
    {XK_KP_Down, XK_KP_2, 0x62},
    {XK_KP_Next, XK_KP_3, 0x63},
    {XK_KP_Left, XK_KP_4, 0x64},
    {XK_KP_Begin, XK_KP_5, 0x65},
    {XK_KP_Right, XK_KP_6, 0x66},
    {XK_KP_Home, XK_KP_7, 0x67},
    {XK_KP_Up, XK_KP_8, 0x68},
    {XK_KP_Prior, XK_KP_9, 0x69},
    {XK_KP_Delete, XK_KP_Decimal, 0x6E},
    // OEM keys by their unshifted character.
    {XK_semicolon, NoSymbol, 0xBA},
    {XK_colon, NoSymbol, 0xBA},
    {XK_equal, NoSymbol, 0xBB},
    {XK_comma, NoSymbol, 0xBC},
    {XK_minus, NoSymbol, 0xBD},
    {XK_period, NoSymbol, 0xBE},
    {XK_slash, NoSymbol, 0xBF},
    {XK_grave, NoSymbol, 0xC0},
    {XK_at, NoSymbol, 0xC0},
    {XK_bracketleft, NoSymbol, 0xDB},
    {XK_backslash, NoSymbol, 0xDC},
    {XK_bracketright, NoSymbol, 0xDD},
    {XK_apostrophe, NoSymbol, 0xDE},
    {XK_asciicircum, NoSymbol, 0xDE},
    {XK_less, NoSymbol, 0xE2},
    // Editing and control keys.
    {XK_BackSpace, NoSymbol, 0x08},
    {XK_Tab, NoSymbol, 0x09},
    {XK_ISO_Left_Tab, NoSymbol, 0x09},
    {XK_Clear, NoSymbol, 0x0C},
    {XK_Return, NoSymbol, 0x0D},
    {XK_KP_Enter, NoSymbol, 0x0D},
    {XK_Shift_L, NoSymbol, 0x10},
    {XK_Shift_R, NoSymbol, 0x10},
    {XK_Control_L, NoSymbol, 0x11},
    {XK_Control_R, NoSymbol, 0x11},
    {XK_Alt_L, NoSymbol, 0x12},
    {XK_Alt_R, NoSymbol, 0x12},
    {XK_Meta_L, NoSymbol, 0x12},
    {XK_Meta_R, NoSymbol, 0x12},
    {XK_Pause, NoSymbol, 0x13},
    {XK_Caps_Lock, NoSymbol, 0x14},
    {XK_Hiragana_Katakana, NoSymbol, 0x15},
    {XK_Kanji, NoSymbol, 0x19},
    {XK_Escape, NoSymbol, 0x1B},
    {XK_Henkan_Mode, NoSymbol, 0x1C},
    {XK_Muhenkan, NoSymbol, 0x1D},
    {XK_space, NoSymbol, 0x20},
    {XK_Prior, NoSymbol, 0x21},
    {XK_Next, NoSymbol, 0x22},
    {XK_End, NoSymbol, 0x23},
    {XK_Home, NoSymbol, 0x24},
    {XK_Left, NoSymbol, 0x25},
    {XK_Up, NoSymbol, 0x26},
    {XK_Right, NoSymbol, 0x27},
    {XK_Down, NoSymbol, 0x28},
    {XK_Select, NoSymbol, 0x29},
    {XK_Print, NoSymbol, 0x2C},
    {XK_Insert, NoSymbol, 0x2D},
    {XK_Delete, NoSymbol, 0x2E},
    {XK_Help, NoSymbol, 0x2F},
    {XK_Super_L, NoSymbol, 0x5B},
    {XK_Super_R, NoSymbol, 0x5C},
    {XK_Menu, NoSymbol, 0x5D},
    {XK_KP_Multiply, NoSymbol, 0x6A},
    {XK_KP_Add, NoSymbol, 0x6B},
    {XK_KP_Separator, NoSymbol, 0x6C},
    {XK_KP_Subtract, NoSymbol, 0x6D},
    {XK_KP_Divide, NoSymbol, 0x6F},
    {XK_Num_Lock, NoSymbol, 0x90},
    {XK_Scroll_Lock, NoSymbol, 0x91},
    {XK_Eisu_toggle, NoSymbol, 0xF0},
    {XK_Zenkaku_Hankaku, NoSymbol, 0xF3},
};

}  // namespace

// Returns 0 when no range and no row fits. KP_End with KP_1 in the second column gives 0x61, but
// KP_End with another second column gives 0, since the table has no row for it alone.
int vkForKeysyms(KeySym unshifted, KeySym shifted) {
  // Latin-1 letters are consecutive, so XK_c gives 'A' + 2 = 0x43, the same code as XK_C.
  if (unshifted >= XK_a && unshifted <= XK_z) return static_cast<int>('A' + (unshifted - XK_a));
  if (unshifted >= XK_A && unshifted <= XK_Z) return static_cast<int>(unshifted);
  if (unshifted >= XK_0 && unshifted <= XK_9) return static_cast<int>(unshifted);
  // XK_F5 gives 0x70 + 4 = 0x74.
  if (unshifted >= XK_F1 && unshifted <= XK_F24)
    return static_cast<int>(0x70 + (unshifted - XK_F1));
  for (const KeyName& name : kNames) {
    if (name.unshifted == unshifted && (name.shifted == NoSymbol || name.shifted == shifted)) {
      return name.vk;
    }
  }
  return 0;
}

KeySym sideKeysymForVk(int vk) {
  // Indexed by the distance from Vk::LShift, so the order must stay that of the VK codes; the
  // bound below follows the array's size.
  static const KeySym sides[] = {XK_Shift_L,   XK_Shift_R, XK_Control_L,
                                 XK_Control_R, XK_Alt_L,   XK_Alt_R};
  if (vk >= Vk::LShift && vk < Vk::LShift + static_cast<int>(std::size(sides))) {
    return sides[vk - Vk::LShift];
  }
  return NoSymbol;
}

}  // namespace Tsumiki
