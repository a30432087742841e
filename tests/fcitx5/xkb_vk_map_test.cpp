// Keycodes of the US and JIS keyboards read as VK codes, and the keys that send a VK.
#include "fcitx5/xkb_vk_map.h"

#include <gtest/gtest.h>

#include "fcitx5/key_names.h"

namespace Tsumiki {
namespace {

// `fault` is the text shown when the row fails; it names the case being checked.
struct KeycodeRow {
  const char* layout;
  std::uint32_t keycode;  // evdev + 8
  int vk;
  const char* fault;
};

// Keycodes are evdev codes plus 8: the A key is evdev 30, hence 38. Keycode 47 appears for both us
// and jp because the same physical key has a different VK in each layout. Under dvorak, keycode 24
// gives 0xDE, so the VK follows the layout's symbol and not the key's position.
TEST(XkbVkMap, ReadsKeycodesAsVkCodes) {
  const KeycodeRow rows[] = {
      {"us", 38, 0x41, "letters are their upper-case code"},
      {"us", 47, 0xBA, "US ;: is 0xBA"},
      {"us", 21, 0xBB, "US =+ is 0xBB"},
      {"jp", 47, 0xBB, "JIS ;+ is 0xBB, though its unshifted keysym is US 0xBA's"},
      {"jp", 48, 0xBA, "JIS :* is 0xBA"},
      {"jp", 97, 0xE2, "the JIS ro key"},
      {"us", 50, 0x10, "Shift_L is the side-neutral Shift"},
      {"us", 37, 0x11, "Control_L"},
      {"us", 67, 0x70, "F1"},
      {"us", 65, 0x20, "space"},
      {"us-dvorak", 38, 0x41, "a layout-variant name"},
      {"us-dvorak", 24, 0xDE, "dvorak's ' key where US has q"},
      {"us", 0, 0, "no keycode"},
      {"us", 100000, 0, "a keycode out of range"},
  };
  // Each row builds its own map, so no layout carries over to the next.
  for (const KeycodeRow& row : rows) {
    SCOPED_TRACE(row.fault);
    EXPECT_EQ(XkbVkMap(row.layout).vkForKeycode(row.keycode), row.vk);
  }
}

struct VkRow {
  const char* layout;
  int vk;
  std::uint32_t keycode;  // 0: no key
  const char* label;
  const char* fault;
};

// The reverse lookup, where one VK may belong to several keys and the rows fix which of them wins.
// The side-neutral 0x10 gives the left Shift, keycode 50, while 0xA1 gives the right one, 62.
TEST(XkbVkMap, FindsTheKeyThatSendsAVk) {
  const VkRow rows[] = {
      {"us", 0x41, 38, "A", "a letter"},
      {"us", 0xBB, 21, "=", "US 0xBB is =+"},
      {"jp", 0xBB, 47, ";", "JIS 0xBB is ;+"},
      {"jp", 0xE2, 97, "\\", "the ro key, not the ISO <> key that also means 0xE2"},
      {"us", 0xA1, 62, "Shift_R", "a side-specific code is that side's key"},
      {"us", 0x10, 50, "Shift_L", "the side-neutral Shift is the left one"},
      {"us", 0x12, 64, "Alt_L", "the side-neutral Alt is the left one"},
      {"us", 0x20, 65, "space", "space by its name"},
      {"us", 0xFF, 0, "?", "a VK no key has"},
  };
  for (const VkRow& row : rows) {
    SCOPED_TRACE(row.fault);
    XkbVkMap map(row.layout);
    const std::optional<XkbVkMap::Key> key = map.keyForVk(row.vk);
    // A missing key is compared as keycode 0, which is no real key; its label is then "?".
    EXPECT_EQ(key ? key->keycode : 0, row.keycode);
    EXPECT_EQ(keyLabel(map, row.vk), row.label);
  }
}

TEST(XkbVkMap, ShiftedKeysymOfAKey) {
  // The map is a temporary that is gone after this statement, so the returned key must hold its
  // keysyms by value.
  const std::optional<XkbVkMap::Key> key = XkbVkMap("us").keyForVk(0x31);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->unshifted, 0x31u);
  EXPECT_EQ(key->shifted, 0x21u);  // "!"
}

// No layout is involved here: `a` and `A` both give 0x41, and a keysym without a VK gives 0.
TEST(KeyNames, VkOfAKeysymAlone) {
  EXPECT_EQ(vkForSym(0x61), 0x41);    // a
  EXPECT_EQ(vkForSym(0x41), 0x41);    // A
  EXPECT_EQ(vkForSym(0xff0d), 0x0D);  // Return
  EXPECT_EQ(vkForSym(0x3b), 0xBA);    // semicolon
  EXPECT_EQ(vkForSym(0x4a4), 0);      // a kana keysym has none
}

}  // namespace
}  // namespace Tsumiki
