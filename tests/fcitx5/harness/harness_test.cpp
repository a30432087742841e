// The test desktops themselves: an input method behind fcitx5 shows its preedit in every
// kind of field, commits into it and forwards the keys it does not take, a lone Shift does
// not switch input methods, and a
// desktop whose field never comes up is torn down whole.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <filesystem>
#include <thread>

#include "tests/fcitx5/harness/desktop.h"

namespace Tsumiki::Fcitx5Testing {
namespace {

struct Path {
  const char* name;
  DesktopKind desktop;
  const char* field;
  // The XIM path now and then leaves the preedit of a committed word drawn (about
  // half the runs, seen in the field's own reports): nothing to hold a test to there.
  bool clearsPreedit = true;
};

class WithAnthy : public testing::TestWithParam<Path> {};

TEST_P(WithAnthy, PreeditCommitAndForwardedKeysReachTheField) {
  DesktopOptions options;
  options.kind = GetParam().desktop;
  options.inputMethods = {"anthy"};
  options.defaultInputMethod = "anthy";
  Fcitx5Desktop desktop(options);
  auto field = desktop.openField(GetParam().field);
  TestKeyboard& keys = desktop.keyboard();
  ASSERT_EQ(desktop.currentInputMethod(), "anthy");

  keys.tap("Shift_L");
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(desktop.currentInputMethod(), "anthy");

  keys.type("ka");
  EXPECT_TRUE(field->waitForPreedit("か")) << "preedit now \"" << field->preedit() << "\"";
  EXPECT_EQ(field->text(), "");
  keys.tap("Return");
  EXPECT_TRUE(field->waitForText("か")) << "got \"" << field->text() << "\"";
  // With nothing composed anthy hands the key back, and fcitx5 forwards it to the field (on
  // Wayland through a virtual keyboard of its own).
  keys.tap("BackSpace");
  EXPECT_TRUE(field->waitForText("")) << "got \"" << field->text() << "\"";
  if (GetParam().clearsPreedit) {
    EXPECT_TRUE(field->waitForPreeditNow("")) << "preedit left \"" << field->preedit() << "\"";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, WithAnthy,
    testing::Values(Path{"X11Gtk3", DesktopKind::X11, "gtk3"},
                    Path{"X11Gtk3Xim", DesktopKind::X11, "gtk3-xim", false},
                    Path{"X11Qt5", DesktopKind::X11, "qt5"},
                    Path{"WaylandGtk3TextInput", DesktopKind::Wayland, "gtk3-text-input"},
                    Path{"WaylandQt5", DesktopKind::Wayland, "qt5"}),
    [](const testing::TestParamInfo<Path>& info) { return std::string(info.param.name); });

TEST(Teardown, AFieldThatNeverComesUpTakesTheWholeDesktopDown) {
  for (DesktopKind kind : {DesktopKind::X11, DesktopKind::Wayland}) {
    DesktopOptions options;
    options.kind = kind;
    options.exitOnFailure = false;
    options.timeout = 5s;
    auto desktop = std::make_unique<Fcitx5Desktop>(options);
    pid_t fcitx5 = desktop->fcitx5Pid(), server = desktop->serverPid();
    std::string root = desktop->root();
    EXPECT_THROW(desktop->openField("no-such-field"), Unavailable);
    EXPECT_TRUE(kill(fcitx5, 0) != 0 && errno == ESRCH) << "fcitx5 still runs";
    EXPECT_TRUE(kill(server, 0) != 0 && errno == ESRCH) << "the display server still runs";
    EXPECT_FALSE(std::filesystem::exists(root));
    // Nothing of it answers any more: a later keyboard command is refused, not typed.
    EXPECT_THROW(desktop->keyboard().tap("a"), Unavailable);
  }
}

}  // namespace
}  // namespace Tsumiki::Fcitx5Testing
