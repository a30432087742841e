// Caps Lock as the mode key on Wayland, where the compositor keeps the lock the key sets and
// no input method can take it back: leaving kana mode must never leave it on, in native
// Wayland windows and in X11 ones through Xwayland alike.
#include <gtest/gtest.h>

#include "tests/fcitx5/addon_fixture.h"

namespace Tsumiki::Testing {
namespace {

using Fcitx5Testing::DesktopKind;
using Fcitx5Testing::Fcitx5Desktop;

// Caps Lock switches between "normal" (every other key passes through) and "kana", where A
// (also with Shift, a chord as the sample's ょ, を and 。 are) sends 1 without Shift: a key the
// lock does not change, so only the letters of normal mode show it.
const char* const kConfiguration =
    "<configuration><table id=\"normal\">"
    "<keyevent code=\"14\" iskeyup=\"false\"><changetable idref=\"kana\"/></keyevent>"
    "<keyevent code=\"other\" iskeyup=\"false\"><sendkey iskeyup=\"false\"/></keyevent>"
    "</table><table id=\"kana\">"
    "<keyevent code=\"14\" iskeyup=\"false\"><changetable idref=\"normal\"/></keyevent>"
    "<keyevent code=\"41\" iskeyup=\"false\"><sendkey code=\"31\" shift=\"forceup\"/></keyevent>"
    "<keyevent code=\"other\" iskeyup=\"false\"><sendkey iskeyup=\"false\"/></keyevent>"
    "</table></configuration>";

// Keys as far apart as a person's: each reaches fcitx5, and fcitx5's answer the display server,
// before the next.
const char* const kPersonsPace = "pace 60";

Fcitx5Testing::DesktopOptions options() {
  Fcitx5Testing::DesktopOptions options = addonOptions(DesktopKind::Wayland, kConfiguration);
  options.xwayland = true;
  return options;
}

struct Field {
  const char* name;
  const char* kind;
};

class CapsLockMode : public testing::TestWithParam<Field> {};

TEST_P(CapsLockMode, LeavingKanaAfterAShiftChordTypesSmallLetters) {
  Fcitx5Desktop desktop(options());
  auto field = desktop.openField(GetParam().kind);
  auto& keys = desktop.keyboard();
  keys.send(kPersonsPace);
  keys.type("ab");
  keys.tap("Caps_Lock");
  keys.chord({"Shift_L", "a"});
  keys.tap("Caps_Lock");
  keys.type("cd");
  EXPECT_TRUE(field->waitForText("ab1cd")) << field->text();
}

// A after each Caps Lock: in kana mode it types 1, in normal mode a (A with the lock on).
void typeAAfterThreeCapsLocks(Fcitx5Testing::TestKeyboard& keys) {
  keys.send(kPersonsPace);
  for (int round = 0; round < 3; ++round) {
    keys.type("a");
    keys.tap("Caps_Lock");
  }
  keys.type("a");
}

// A Caps Lock the addon never heard of (no window had the keyboard) switches the mode as the
// key the person pressed: the lock and the mode stay together, and leaving kana mode, however
// often, leaves small letters.
TEST_P(CapsLockMode, ThatTheAddonMissedSwitchesTheModeToo) {
  Fcitx5Desktop desktop(options());
  desktop.keyboard().tap("Caps_Lock");
  auto field = desktop.openField(GetParam().kind);
  typeAAfterThreeCapsLocks(desktop.keyboard());
  EXPECT_TRUE(field->waitForText("1a1a")) << field->text();
}

// fcitx5 restarted while kana mode had the lock on: the new addon finds it on.
TEST_P(CapsLockMode, AfterFcitx5RestartedInKanaMode) {
  Fcitx5Desktop desktop(options());
  {
    auto field = desktop.openField(GetParam().kind);
    desktop.keyboard().tap("Caps_Lock");
    desktop.keyboard().type("a");
    ASSERT_TRUE(field->waitForText("1")) << field->text();
  }
  desktop.stopFcitx5();
  desktop.startFcitx5();
  auto field = desktop.openField(GetParam().kind);
  typeAAfterThreeCapsLocks(desktop.keyboard());
  EXPECT_TRUE(field->waitForText("1a1a")) << field->text();
}

// With the lock action removed from the keymap (sway: xkb_options caps:none) the key still
// switches the mode, by its keycode, and nothing locks: kana mode lets c through small.
TEST_P(CapsLockMode, WithoutItsLockActionSwitchesAndLocksNothing) {
  Fcitx5Testing::DesktopOptions noLock = options();
  noLock.keyboardOptions = "caps:none";
  Fcitx5Desktop desktop(noLock);
  auto field = desktop.openField(GetParam().kind);
  auto& keys = desktop.keyboard();
  keys.send(kPersonsPace);
  keys.type("ab");
  keys.tap("#58");  // the Caps Lock key, which types no keysym now
  keys.type("ac");
  keys.tap("#58");
  keys.type("d");
  EXPECT_TRUE(field->waitForText("ab1cd")) << field->text();
}

INSTANTIATE_TEST_SUITE_P(Fields, CapsLockMode,
                         testing::Values(Field{"WaylandGtk3TextInput", "gtk3-text-input"},
                                         Field{"WaylandGtk3", "gtk3"},
                                         Field{"XwaylandXterm", "xterm"}),
                         [](const testing::TestParamInfo<Field>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace Tsumiki::Testing
