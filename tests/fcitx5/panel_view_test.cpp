// The input panel's content after each key: preedit, labelled candidates, the status line.
#include "fcitx5/panel_view.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "host/engine_host.h"
#include "items/item.h"
#include "platform/recording_desktop.h"
#include "text/cp932.h"

namespace Tsumiki {
namespace {

// Runs a real engine host on a temporary dictionary and configuration, with a recording desktop in
// place of the system's, and looks at the result through one PanelView that lasts for the whole
// test.
class PanelViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/panel-view-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    dictionary = name;
    // Written as CP932 bytes, in binary so that they reach the file unchanged. The single reading
    // かんじ has two words: index 0 is 漢字 and index 1 is 幹事.
    std::ofstream(dictionary, std::ios::binary)
        << *utf8ToCp932(";; okuri-nasi entries.\nかんじ /漢字/幹事/\n");
    setCurrentDesktop(&desktop);
  }
  void TearDown() override {
    // The host is released while the recording desktop is still the current one, and before its
    // files are deleted.
    host.release();
    setCurrentDesktop(nullptr);
    std::remove(dictionary.c_str());
    std::remove(configuration.c_str());
  }
  // `tables` is inserted as raw XML after the dictionary entry, whose id "main" is what the
  // tables' idref values refer to. The assertion leaves only this helper, so a test carries on
  // after a failed load.
  void load(const std::string& tables) {
    configuration = dictionary + ".xml";
    std::ofstream(configuration, std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><configuration>"
           "<appropriateword id=\"main\"><skkdictionary href=\""
        << dictionary << "\"/></appropriateword>" << tables << "</configuration>";
    const HostLoad loaded = host.load(configuration);
    ASSERT_EQ(loaded.error, "");
  }
  void press(int vk) {
    host.handleKey(vk, Down);
    host.handleKey(vk, Up);
  }
  // The view carries knowledge from one call to the next, so which refreshes a test makes, and in
  // which state, is part of what it tests.
  PanelContent refresh(bool statusShown) {
    return view.refresh(host.status(StatusSnapshot::Guides::WithChoices), statusShown);
  }

  std::string dictionary;
  std::string configuration;
  // Declared before `host`, so it is destroyed after it.
  RecordingDesktop desktop;
  EngineHost host;
  PanelView view;
};

// In "normal", K, N, J add かんじ (their labels show the kana either way); Space and 2 offer the
// first and second candidate; T enters "select", a table only ever seen with a headword.
const char* const kTables =
    "<table id=\"normal\">"
    "<keyevent code=\"4b\" iskeyup=\"false\"><keyevent code=\"ff\" iskeyup=\"false\"><sendkey "
    "guideword=\"か\"/></keyevent>"
    "<inputime idref=\"main\" input=\"か\"/></keyevent>"
    "<keyevent code=\"4e\" iskeyup=\"false\"><keyevent code=\"ff\" iskeyup=\"false\"><sendkey "
    "guideword=\"ん\"/></keyevent>"
    "<inputime idref=\"main\" input=\"ん\"/></keyevent>"
    "<keyevent code=\"4a\" iskeyup=\"false\"><keyevent code=\"ff\" iskeyup=\"false\"><sendkey "
    "guideword=\"じ\"/></keyevent>"
    "<inputime idref=\"main\" input=\"じ\"/></keyevent>"
    "<keyevent code=\"20\" iskeyup=\"false\"><sendimeword index=\"0\" idref=\"main\"/></keyevent>"
    "<keyevent code=\"32\" iskeyup=\"false\"><sendimeword index=\"1\" idref=\"main\"/></keyevent>"
    "<keyevent code=\"54\" iskeyup=\"false\"><changetable idref=\"select\"/></keyevent>"
    "</table><table id=\"select\">"
    "<keyevent code=\"41\" iskeyup=\"false\"><sendimeword index=\"0\" idref=\"main\"/></keyevent>"
    "<keyevent code=\"53\" iskeyup=\"false\"><keyevent code=\"ff\" iskeyup=\"false\"><sendkey "
    "guideword=\"戻る\"/></keyevent>"
    "<changetable idref=\"normal\"/></keyevent>"
    "</table>";

TEST_F(PanelViewTest, OffersTheWordsTheKeysWouldTypeWhileAReadingIsComposed) {
  load(kTables);
  // More than a check of the empty panel: it lets the view see the labels of "normal" without a
  // headword. The next refresh can then leave out the kana keys, whose labels have not changed,
  // and offer only the keys whose labels have.
  PanelContent idle = refresh(false);
  EXPECT_TRUE(idle.empty()) << "no headword, status hidden: nothing to show";

  for (int vk : {0x4B, 0x4E, 0x4A}) press(vk);
  PanelContent composing = refresh(false);
  EXPECT_EQ(composing.preedit, "かんじ");
  // The first candidate first, though Space's label comes after 2's; kana keys show the same
  // kana as before and stay out.
  const std::vector<PanelContent::Candidate> firstFirst = {{0x20, "漢字"}, {0x32, "幹事"}};
  EXPECT_EQ(composing.candidates, firstFirst);
  EXPECT_EQ(composing.status, "");

  // T switches to "select" while the reading is still being composed, so the view meets that table
  // for the first time with a headword present.
  press(0x54);
  PanelContent selecting = refresh(true);
  // With no idle labels to compare against, S's fixed guide word 戻る is offered next to A's
  // dictionary word, although it is not a word for the reading.
  ASSERT_EQ(selecting.candidates.size(), 2u) << "a table never seen idle offers every label";
  EXPECT_EQ(selecting.candidates[0].text, "漢字");
  EXPECT_EQ(selecting.candidates[1].text, "戻る");
  // The table name and the reading are each followed by two spaces. With no reading, as after the
  // next key, the name is followed by four.
  EXPECT_EQ(selecting.status, "select  かんじ  ");

  // A types the first word and uses up the reading, but does not change the table: the status
  // still says "select".
  press(0x41);
  PanelContent typed = refresh(true);
  EXPECT_EQ(typed.preedit, "") << "the word was typed: the reading is gone";
  EXPECT_TRUE(typed.candidates.empty());
  EXPECT_EQ(typed.status, "select    ");
}

}  // namespace
}  // namespace Tsumiki
