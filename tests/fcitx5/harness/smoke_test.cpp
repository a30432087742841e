// Plain fcitx5 (keyboard-us, no addon of ours) between the test keyboard and each kind of
// field: letters arrive as typed, and a Ctrl shortcut reaches the field as a shortcut (Ctrl+A
// selects all, so the next letter replaces the text) rather than as a letter.
#include <gtest/gtest.h>

#include "tests/fcitx5/harness/desktop.h"

namespace Tsumiki::Fcitx5Testing {
namespace {

struct Path {
  const char* name;
  DesktopKind desktop;
  const char* field;
};

class Smoke : public testing::TestWithParam<Path> {};

TEST_P(Smoke, LettersAndShortcutsReachTheField) {
  DesktopOptions options;
  options.kind = GetParam().desktop;
  Fcitx5Desktop desktop(options);
  auto field = desktop.openField(GetParam().field);
  TestKeyboard& keys = desktop.keyboard();

  keys.type("Hello, ab");
  EXPECT_TRUE(field->waitForText("Hello, ab")) << "got \"" << field->text() << "\"";
  keys.chord({"Control_L", "a"});
  keys.type("x");
  EXPECT_TRUE(field->waitForText("x")) << "got \"" << field->text() << "\"";
  EXPECT_EQ(field->preedit(), "");
  EXPECT_EQ(desktop.currentInputMethod(), "keyboard-us");
}

INSTANTIATE_TEST_SUITE_P(
    Paths, Smoke,
    testing::Values(Path{"X11Gtk3", DesktopKind::X11, "gtk3"},
                    Path{"X11Gtk3Xim", DesktopKind::X11, "gtk3-xim"},
                    Path{"X11Qt5", DesktopKind::X11, "qt5"},
                    Path{"WaylandGtk3TextInput", DesktopKind::Wayland, "gtk3-text-input"},
                    Path{"WaylandQt5", DesktopKind::Wayland, "qt5"}),
    [](const testing::TestParamInfo<Path>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Tsumiki::Fcitx5Testing
