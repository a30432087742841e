// What the addon shows in fcitx5's input panel (seen as the panel, through kimpanel), and
// fcitx5's reload of the addon's configuration.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "tests/fcitx5/addon_fixture.h"
#include "tests/fcitx5/panel_listener.h"

namespace Tsumiki::Testing {
namespace {

using Fcitx5Testing::DesktopKind;
using Fcitx5Testing::Fcitx5Desktop;

TEST(AddonPanel, ShowsTheStatusAndTheWordsEachKeyWouldTypeAndReloads) {
  DictionaryFolder dictionaries;
  Fcitx5Testing::DesktopOptions options =
      addonOptions(DesktopKind::X11, kanaConfiguration(dictionaries));
  options.addons.push_back("kimpanel");
  Fcitx5Desktop desktop(options);
  PanelListener panel(desktop.busAddress());
  auto field = desktop.openField("gtk3");
  auto& keys = desktop.keyboard();

  // showframe puts the status line in the aux text: table, headword, status digits.
  keys.tap("F2");
  // (The digits appear once the guide words have asked for status 1: after the key's release.)
  EXPECT_TRUE(panel.waitFor([](const PanelState& p) {
    return p.auxShown && p.aux == "kana    00";
  })) << panel.state().aux;
  // Each key that would type a word now, labelled by that key, the first candidate first; the
  // kana keys stay out. A page holds ten: 0 and Return are on the next.
  keys.type("knj");
  const std::string offered =
      "space: 漢字 | 1: 幹事 | 2: 幹事 | 3: 幹事 | 4: 幹事 | 5: 幹事 | 6: 幹事 | 7: 幹事 | "
      "8: 幹事 | 9: 幹事";
  EXPECT_TRUE(panel.waitFor([&](const PanelState& p) { return p.candidates() == offered; }))
      << panel.state().candidates();
  EXPECT_EQ(panel.state().aux, "kana  かんじ  00");
  keys.tap("space");
  ASSERT_TRUE(field->waitForText("漢字")) << field->text();
  ASSERT_TRUE(panel.waitFor([](const PanelState& p) { return p.texts.empty(); }))
      << panel.state().candidates();
  // hideframe takes the status away.
  keys.tap("F2");
  ASSERT_TRUE(panel.waitFor([](const PanelState& p) { return !p.auxShown; }));

  // A reload reads the file again; one that does not load leaves the running tables.
  const std::string file = desktop.configHome() + "/tsumikifude/tsumikifude.xml";
  auto reload = [&](const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
    ASSERT_TRUE(panel.bus().call("org.fcitx.Fcitx5", "/controller", "org.fcitx.Fcitx.Controller1",
                                 "ReloadAddonConfig", {"tsumikifude"}));
  };
  reload(
      "<configuration><table id=\"normal\">"
      "<keyevent code=\"51\" iskeyup=\"false\"><sendkey code=\"58\"/></keyevent>"
      "<keyevent code=\"other\" iskeyup=\"false\"><sendkey iskeyup=\"false\"/></keyevent>"
      "</table></configuration>");
  keys.type("q");
  ASSERT_TRUE(field->waitForText("漢字x")) << field->text();
  // The tree let go at the reload saved what it learnt.
  EXPECT_NE(fileText(dictionaries.learningFile()).find(sjis("/漢字\\1/")), std::string::npos);
  // The person is told in a notification as well as on standard error.
  NotificationListener notifications(desktop.busAddress());
  const std::string error = file + ":1:16: ";
  reload("<configuration>");
  keys.type("q");
  ASSERT_TRUE(field->waitForText("漢字xx")) << field->text();
  EXPECT_NE(desktop.fcitx5Log().find("tsumikifude: " + error), std::string::npos)
      << desktop.fcitx5Log();
  // fcitx5 hears of the new notification server a moment after it comes: reload again until
  // a notification arrives.
  bool told = false;
  for (int i = 0; i < 10 && !told; ++i) {
    reload("<configuration>");
    told = notifications.waitForBody(error, std::chrono::milliseconds(500));
  }
  EXPECT_TRUE(told) << notifications.bodies().size() << " notifications";
}

// True once `field` reports an event of `kind` sent at or after `since`, within 5 s.
bool eventAfter(const Fcitx5Testing::Field& field, const std::string& kind, std::int64_t since) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < until) {
    for (const Fcitx5Testing::FieldEvent& event : field.events())
      if (event.kind == kind && event.at >= since) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The registration window opens with the headword; its pair reaches the learning dictionary
// the engine saves (no second writer of the file).
TEST(AddonRegistWord, StoresThePairTheWindowGives) {
  DictionaryFolder dictionaries;
  Fcitx5Desktop desktop(addonOptions(DesktopKind::Wayland, kanaConfiguration(dictionaries)));
  auto field = desktop.openField("gtk3-text-input");
  auto& keys = desktop.keyboard();
  keys.tap("F2");
  keys.type("knj");
  ASSERT_TRUE(field->waitForPreedit("かんじ")) << field->preedit();
  // The window takes the focus (the field's preedit goes) with the word field's text
  // selected: back to "normal", the letters replace it and Return is OK, which closes it.
  const std::int64_t opened = keys.tap("slash");
  ASSERT_TRUE(eventAfter(*field, "preedit", opened)) << "the window never took the focus";
  // Its text input reaches fcitx5 a moment after the field's went (input-method-v2 has one
  // input context for the seat, so there is no new one to wait for).
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  keys.tap("F2");
  keys.type("xyz");
  const std::int64_t ok = keys.tap("Return");
  ASSERT_TRUE(eventAfter(*field, "focus", ok)) << "the focus never came back to the field";
  field.reset();
  ASSERT_TRUE(desktop.stopFcitx5(SIGTERM));
  const std::string learnt = fileText(dictionaries.learningFile());
  EXPECT_NE(learnt.find(sjis("かんじ /xyz\\1/")), std::string::npos) << learnt;
}

// The registration windows this desktop's fcitx5 opened (they have its XDG_CONFIG_HOME).
std::vector<std::string> registWindows(const Fcitx5Desktop& desktop) {
  std::vector<std::string> found;
  const std::string mark = "XDG_CONFIG_HOME=" + desktop.configHome() + '\0';
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string pid = entry.path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (fileText(entry.path() / "comm") != "tsumiki-regist-\n") continue;
    if (fileText(entry.path() / "environ").find(mark) != std::string::npos) found.push_back(pid);
  }
  return found;
}

// True once `holds` does, within 5 s.
bool within5s(const std::function<bool()>& holds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!holds()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// By the signal that ends fcitx5: SIGTERM unloads the addon, SIGKILL leaves the window only
// its pipe closed by the kernel.
class AddonRegistWindows : public testing::TestWithParam<int> {};

TEST_P(AddonRegistWindows, CloseWhenFcitx5Ends) {
  DictionaryFolder dictionaries;
  Fcitx5Desktop desktop(addonOptions(DesktopKind::X11, kanaConfiguration(dictionaries)));
  auto field = desktop.openField("gtk3");
  auto& keys = desktop.keyboard();
  keys.tap("F2");
  keys.type("knj");
  ASSERT_TRUE(field->waitForPreedit("かんじ")) << field->preedit();
  keys.tap("slash");
  ASSERT_TRUE(within5s([&] { return !registWindows(desktop).empty(); })) << "no window opened";
  field.reset();
  // fcitx5 alone is ended, as at a session's end or by "fcitx5 -r" (the harness's stop
  // would end its whole process group, the window with it).
  ASSERT_EQ(kill(desktop.fcitx5Pid(), GetParam()), 0);
  EXPECT_TRUE(within5s([&] { return registWindows(desktop).empty(); }))
      << "a registration window outlived fcitx5";
  desktop.stopFcitx5(SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(Signals, AddonRegistWindows, testing::Values(SIGTERM, SIGKILL),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGKILL ? "Kill" : "Term");
                         });

}  // namespace
}  // namespace Tsumiki::Testing
