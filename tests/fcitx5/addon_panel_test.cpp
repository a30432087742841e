// What the addon shows in fcitx5's input panel (seen as the panel, through kimpanel), and
// fcitx5's reload of the addon's configuration.
#include <gtest/gtest.h>

#include <fstream>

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
  // Each key that would type a word now, labelled by that key; the kana keys stay out.
  keys.type("knj");
  const std::string offered = "2: 幹事 | space: 漢字 | Return: かんじ";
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

  // A reload reads the file again; one that does not load leaves the keys to fcitx5.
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
  reload("<configuration>");
  keys.type("q");
  ASSERT_TRUE(field->waitForText("漢字xq")) << field->text();
  EXPECT_NE(desktop.fcitx5Log().find("tsumikifude: " + file + ":1:16: "), std::string::npos)
      << desktop.fcitx5Log();
}

}  // namespace
}  // namespace Tsumiki::Testing
