// The addon inside a real fcitx5, typed at by a test keyboard, on every path a person's
// application reaches fcitx5 by.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "tests/fcitx5/addon_fixture.h"

// Last: Xlib's macros would break gtest's names.
#include <X11/XKBlib.h>
#undef Bool
#undef None

namespace Tsumiki::Testing {
namespace {

using Fcitx5Testing::DesktopKind;
using Fcitx5Testing::Fcitx5Desktop;

struct Path {
  const char* name;
  DesktopKind desktop;
  const char* field;
  bool showsPreedit;  // the field reports the composition it is shown
};

class AddonPath : public testing::TestWithParam<Path> {};

// Everything a person does in one sitting, in order: each step starts from the field the one
// before left.
TEST_P(AddonPath, TypesThroughTheEngine) {
  DictionaryFolder dictionaries;
  Fcitx5Desktop desktop(addonOptions(GetParam().desktop, kanaConfiguration(dictionaries)));
  auto field = desktop.openField(GetParam().field);
  auto& keys = desktop.keyboard();

  // Letters pass through; a shortcut reaches the field (Control+A selects all, c replaces it).
  keys.type("ab");
  ASSERT_TRUE(field->waitForText("ab")) << field->text();
  keys.chord({"Control_L", "a"});
  keys.type("c");
  ASSERT_TRUE(field->waitForText("c")) << field->text();

  // A reading is shown as it is typed and converted to its first candidate.
  keys.tap("F2");
  keys.type("knj");
  if (GetParam().showsPreedit) {
    EXPECT_TRUE(field->waitForPreedit("かんじ")) << field->preedit();
  }
  keys.tap("space");
  ASSERT_TRUE(field->waitForText("c漢字")) << field->text();
  if (GetParam().showsPreedit) {
    EXPECT_TRUE(field->waitForPreedit("")) << field->preedit();
  }

  // The second candidate by its key, the reading as typed, a key the table sends instead.
  keys.type("knj2");
  ASSERT_TRUE(field->waitForText("c漢字幹事")) << field->text();
  keys.type("knj");
  keys.tap("Return");
  ASSERT_TRUE(field->waitForText("c漢字幹事かんじ")) << field->text();
  keys.type("q");
  ASSERT_TRUE(field->waitForText("c漢字幹事かんじz")) << field->text();
  // A key sent with a modifier the tool holds down for it.
  keys.type("w");
  ASSERT_TRUE(field->waitForText("c漢字幹事かんじz!")) << field->text();
  // And one sent without a modifier the person holds.
  keys.chord({"Shift_L", "e"});
  ASSERT_TRUE(field->waitForText("c漢字幹事かんじz!1")) << field->text();

  // With Control held in kana mode the letter is the shortcut's, not a kana.
  keys.chord({"Control_L", "a"});
  keys.tap("F2");
  keys.type("x");
  ASSERT_TRUE(field->waitForText("x")) << field->text();
  field.reset();

  // fcitx5 ends on SIGTERM and the addon saves what it learnt.
  std::optional<int> status = desktop.stopFcitx5(SIGTERM);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status)) << "fcitx5 ended by a signal: " << *status;
  const std::string learnt = fileText(dictionaries.learningFile());
  EXPECT_NE(learnt.find(sjis("かんじ /")), std::string::npos) << learnt;
  EXPECT_NE(learnt.find(sjis("/幹事\\1/")), std::string::npos) << learnt;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, AddonPath,
    testing::Values(Path{"X11Gtk3", DesktopKind::X11, "gtk3", true},
                    Path{"X11Gtk3Xim", DesktopKind::X11, "gtk3-xim", false},
                    Path{"X11Qt5", DesktopKind::X11, "qt5", true},
                    Path{"WaylandGtk3TextInput", DesktopKind::Wayland, "gtk3-text-input", true},
                    Path{"WaylandGtk3", DesktopKind::Wayland, "gtk3", true},
                    Path{"WaylandQt5", DesktopKind::Wayland, "qt5", true}),
    [](const testing::TestParamInfo<Path>& info) { return std::string(info.param.name); });

TEST(AddonConfiguration, ThatDoesNotLoadLeavesEveryKeyToFcitx5) {
  Fcitx5Desktop desktop(
      addonOptions(DesktopKind::X11, "<configuration><nosuchitem/></configuration>"));
  auto field = desktop.openField("gtk3");
  desktop.keyboard().tap("F2");
  desktop.keyboard().type("ab");
  ASSERT_TRUE(field->waitForText("ab")) << field->text();
  const std::string expected = "tsumikifude: " + desktop.configHome() +
                               "/tsumikifude/tsumikifude.xml:1:29: Unknown Type \"nosuchitem\"";
  EXPECT_NE(desktop.fcitx5Log().find(expected), std::string::npos) << desktop.fcitx5Log();
}

// F3 and F4 turn the user's other input method on and off, F5 feeds it かな, F6 and F7 set
// its alphanumeric and native modes; every other key passes through (to anthy while it is on).
const char* const kImeConfiguration =
    "<configuration><table id=\"normal\">"
    "<keyevent code=\"72\" iskeyup=\"false\"><setglobalimestatus status=\"on\"/></keyevent>"
    "<keyevent code=\"73\" iskeyup=\"false\"><setglobalimestatus status=\"off\"/></keyevent>"
    "<keyevent code=\"74\" iskeyup=\"false\"><inputglobalime input=\"かな\"/></keyevent>"
    "<keyevent code=\"75\" iskeyup=\"false\">"
    "<setglobalimestatus status=\"alphanumeric\"/></keyevent>"
    "<keyevent code=\"76\" iskeyup=\"false\"><setglobalimestatus status=\"native\"/></keyevent>"
    "<keyevent code=\"other\" iskeyup=\"false\"><sendkey iskeyup=\"false\"/></keyevent>"
    "</table></configuration>";

// Caps Lock as the mode key: "normal" lets every other key through, "kana" sends Z for A.
const char* const kCapsLockModeConfiguration =
    "<configuration><table id=\"normal\">"
    "<keyevent code=\"14\" iskeyup=\"false\"><changetable idref=\"kana\"/></keyevent>"
    "<keyevent code=\"other\" iskeyup=\"false\"><sendkey iskeyup=\"false\"/></keyevent>"
    "</table><table id=\"kana\">"
    "<keyevent code=\"14\" iskeyup=\"false\"><changetable idref=\"normal\"/></keyevent>"
    "<keyevent code=\"41\" iskeyup=\"false\"><sendkey code=\"5a\"/></keyevent>"
    "<keyevent code=\"other\" iskeyup=\"false\"><sendkey iskeyup=\"false\"/></keyevent>"
    "</table></configuration>";

class AddonLockKey : public testing::TestWithParam<Path> {};

// True once the X server's Caps Lock is off, within 5 s.
bool capsLockGoesOff(const Fcitx5Desktop& desktop) {
  std::string name;
  for (const std::string& variable : desktop.clientEnvironment())
    if (variable.rfind("DISPLAY=", 0) == 0) name = variable.substr(8);
  Display* display = XOpenDisplay(name.c_str());
  if (!display) return false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  bool off = false;
  while (!off && std::chrono::steady_clock::now() < until) {
    XkbStateRec state{};
    off = XkbGetState(display, XkbUseCoreKbd, &state) == Success && !(state.locked_mods & LockMask);
    if (!off) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  XCloseDisplay(display);
  return off;
}

// The server locks Caps on the key's press, before fcitx5 hears of it: a lock key the engine
// swallows must leave the lock, and the letters after it, as they were.
TEST_P(AddonLockKey, ThatTheEngineSwallowsLeavesTheLockAsItWas) {
  Fcitx5Desktop desktop(addonOptions(GetParam().desktop, kCapsLockModeConfiguration));
  auto field = desktop.openField(GetParam().field);
  auto& keys = desktop.keyboard();
  keys.type("b");
  keys.tap("Caps_Lock");
  EXPECT_TRUE(capsLockGoesOff(desktop)) << "switching to kana left Caps Lock on";
  keys.type("a");
  ASSERT_TRUE(field->waitForText("bz")) << field->text();
  keys.tap("Caps_Lock");
  EXPECT_TRUE(capsLockGoesOff(desktop)) << "switching back left Caps Lock on";
  keys.type("cd");
  EXPECT_TRUE(field->waitForText("bzcd")) << field->text();
}

INSTANTIATE_TEST_SUITE_P(Paths, AddonLockKey,
                         testing::Values(Path{"X11Gtk3", DesktopKind::X11, "gtk3", true},
                                         Path{"X11Gtk3Xim", DesktopKind::X11, "gtk3-xim", false}),
                         [](const testing::TestParamInfo<Path>& info) {
                           return std::string(info.param.name);
                         });

class AddonImeItems : public testing::TestWithParam<Path> {};

TEST_P(AddonImeItems, DriveTheOtherInputMethodInTheSameInputContext) {
  Fcitx5Testing::DesktopOptions options = addonOptions(GetParam().desktop, kImeConfiguration);
  options.inputMethods = {"anthy"};
  Fcitx5Desktop desktop(options);
  auto field = desktop.openField(GetParam().field);
  auto& keys = desktop.keyboard();
  auto inputMethodIs = [&](const std::string& name) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (desktop.currentInputMethod() != name) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  };

  keys.tap("F3");
  ASSERT_TRUE(inputMethodIs("anthy")) << desktop.currentInputMethod();
  // Fed characters join anthy's composition, as do the keys that pass through to it.
  keys.tap("F5");
  EXPECT_TRUE(field->waitForPreedit("かな")) << field->preedit();
  keys.type("a");
  EXPECT_TRUE(field->waitForPreedit("かなあ")) << field->preedit();
  keys.tap("Return");
  ASSERT_TRUE(field->waitForText("かなあ")) << field->text();

  keys.tap("F6");
  keys.type("b");
  keys.tap("Return");
  ASSERT_TRUE(field->waitForText("かなあｂ")) << field->text();
  keys.tap("F7");
  keys.type("i");
  keys.tap("Return");
  ASSERT_TRUE(field->waitForText("かなあｂい")) << field->text();

  keys.tap("F4");
  ASSERT_TRUE(inputMethodIs("keyboard-us")) << desktop.currentInputMethod();
  keys.type("c");
  ASSERT_TRUE(field->waitForText("かなあｂいc")) << field->text();
}

INSTANTIATE_TEST_SUITE_P(
    Paths, AddonImeItems,
    testing::Values(Path{"X11Gtk3", DesktopKind::X11, "gtk3", true},
                    Path{"WaylandGtk3TextInput", DesktopKind::Wayland, "gtk3-text-input", true}),
    [](const testing::TestParamInfo<Path>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Tsumiki::Testing
