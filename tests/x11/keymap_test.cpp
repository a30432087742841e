// VK codes for what keys produce on the US and JIS layouts; no display needed.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "platform/x11/vk_keysym.h"

namespace Tsumiki {
namespace {

struct Row {
  KeySym unshifted, shifted;
  int vk;
  const char* why;
};

TEST(VkForKeysyms, NamesKeysByWhatTheyProduceOnBothLayouts) {
  const Row rows[] = {
      {XK_a, XK_A, 0x41, "letters by their capital"},
      {XK_z, XK_Z, 0x5A, ""},
      {XK_0, XK_parenright, 0x30, "US digit"},
      {XK_0, XK_asciitilde, 0x30, "JIS digit with another shifted character"},
      {XK_semicolon, XK_colon, 0xBA, "US ;:"},
      {XK_semicolon, XK_plus, 0xBB, "JIS ;+ is the OEM_PLUS key"},
      {XK_colon, XK_asterisk, 0xBA, "JIS :*"},
      {XK_equal, XK_plus, 0xBB, "US =+"},
      {XK_minus, XK_underscore, 0xBD, "US -_"},
      {XK_minus, XK_equal, 0xBD, "JIS -="},
      {XK_apostrophe, XK_quotedbl, 0xDE, "US '\""},
      {XK_asciicircum, XK_asciitilde, 0xDE, "JIS ^~"},
      {XK_grave, XK_asciitilde, 0xC0, "US `~"},
      {XK_at, XK_grave, 0xC0, "JIS @`"},
      {XK_backslash, XK_bar, 0xDC, "US \\| and the JIS yen key"},
      {XK_backslash, XK_underscore, 0xE2, "JIS ro key"},
      {XK_less, XK_greater, 0xE2, "ISO key beside left Shift"},
      {XK_Henkan_Mode, NoSymbol, 0x1C, ""},
      {XK_Muhenkan, NoSymbol, 0x1D, ""},
      {XK_Hiragana_Katakana, NoSymbol, 0x15, ""},
      {XK_Zenkaku_Hankaku, XK_Kanji, 0xF3, ""},
      {XK_Eisu_toggle, XK_Caps_Lock, 0xF0, "JIS caps key is Eisu unshifted"},
      {XK_Shift_R, NoSymbol, 0x10, "either Shift is VK_SHIFT"},
      {XK_KP_Home, XK_KP_7, 0x67, "keypad keys by their digit"},
      {XK_KP_Enter, NoSymbol, 0x0D, ""},
      {XK_F12, NoSymbol, 0x7B, ""},
      {0x10030A2, NoSymbol, 0, "a Unicode keysym bound to type text means no key"},
      {NoSymbol, NoSymbol, 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(vkForKeysyms(row.unshifted, row.shifted), row.vk)
        << std::hex << row.unshifted << "/" << row.shifted;
  }
}

TEST(SideKeysymForVk, GivesEachSideItsKeyAndNothingElse) {
  EXPECT_EQ(sideKeysymForVk(0xA0), static_cast<KeySym>(XK_Shift_L));
  EXPECT_EQ(sideKeysymForVk(0xA5), static_cast<KeySym>(XK_Alt_R));
  EXPECT_EQ(sideKeysymForVk(0x10), static_cast<KeySym>(NoSymbol));
  EXPECT_EQ(sideKeysymForVk(0xA6), static_cast<KeySym>(NoSymbol));
}

}  // namespace
}  // namespace Tsumiki
