// The engine host on the recording desktop: what every front end gets from a load, a reload
// that fails, one that loads, and one whose learnt words cannot be saved.
#include "host/engine_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "items/item.h"
#include "platform/recording_desktop.h"
#include "tests/support/scratch_directory.h"
#include "text/cp932.h"

namespace Tsumiki {
namespace {

constexpr int kA = 0x41, kB = 0x42, kC = 0x43, kJ = 0x4A, kK = 0x4B;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string sjis(const std::string& utf8) { return *utf8ToCp932(utf8); }

std::size_t labelOf(int code) {
  for (std::size_t i = 0; i < kKeyLabelCodes.size(); ++i)
    if (kKeyLabelCodes[i] == code) return i;
  return kKeyLabelCodes.size();
}

class EngineHostTest : public ::testing::Test {
 protected:
  EngineHostTest() : installed(desktop) {}

  // A holds B down until A comes up, C's label names the tables, K adds きょう and J types
  // the first candidate; learnt words go to `learning`.
  std::string write(const std::string& name, const std::string& tables,
                    const std::string& learning) {
    const std::string path = scratch.at(name);
    std::ofstream(path, std::ios::binary)
        << "<configuration>\n"
           "<appropriateword id=\"w\"><learningdictionary href=\""
        << learning
        << "\"/></appropriateword>\n"
           "<table id=\"normal\">\n"
           "<keyevent code=\"41\" iskeyup=\"false\"><sendkey code=\"42\" iskeyup=\"false\"/>"
           "</keyevent>\n"
           "<keyevent code=\"4b\" iskeyup=\"false\"><inputime idref=\"w\" input=\"きょう\"/>"
           "</keyevent>\n"
           "<keyevent code=\"4a\" iskeyup=\"false\"><sendimeword idref=\"w\" index=\"0\"/>"
           "</keyevent>\n"
        << "<keyevent code=\"43\" iskeyup=\"false\"><sendkey code=\"43\" guideword=\"" << tables
        << "\"/></keyevent>\n"
           "</table>\n</configuration>\n";
    return path;
  }

  std::string guide(int code) { return host.status().guideWords[labelOf(code)]; }

  bool released(int code) { return desktop.isKeyReleased(code); }

  Testing::ScratchDirectory scratch{"engine-host-"};
  RecordingDesktop desktop;
  ScopedDesktop installed;
  EngineHost host;
};

TEST_F(EngineHostTest, ALoadIsCheckedAndItsNotesAndStatusAreThere) {
  const std::string path = scratch.at("c.xml");
  const std::string missing = scratch.at("missing.dic");
  std::ofstream(path) << "<configuration><appropriateword><skkdictionary href=\"" << missing
                      << "\"/></appropriateword>\n<table id=\"normal\" colour=\"red\">"
                         "<keyevent code=\"1d\"><setstatus><valuestatus name=\"1\" "
                         "value=\"true\"/></setstatus></keyevent>"
                         "<keyevent code=\"other\" iskeyup=\"false\"><sendkey/></keyevent>"
                         "</table></configuration>";
  const HostLoad load = host.load(path);
  ASSERT_EQ(load.error, "");
  EXPECT_EQ(load.notes,
            std::vector<std::string>{missing + ": cannot be opened: No such file or directory"});
  ASSERT_EQ(load.findings.size(), 2u);
  EXPECT_EQ(load.findings[1].line, 2);
  EXPECT_NE(load.findings[1].message.find("\"colour\" is no attribute of table"), std::string::npos)
      << load.findings[1].message;
  EXPECT_EQ(findingsSummary(path, load.findings.size()),
            path + ": 2 warnings; see them with: tsumiki-replay --check " + path);
  EXPECT_EQ(findingsSummary(path, 0), "");

  EXPECT_EQ(host.status().table, "normal");
  EXPECT_EQ(host.status().digits, "");
  host.handleKey(0x1D, Down);
  EXPECT_EQ(host.status().digits, "01") << "a key event is seen by the next snapshot";
}

TEST_F(EngineHostTest, TheInputPanelsSnapshotIsTakenAgainOnlyAfterAKeyEventThatRanSomething) {
  using Guides = StatusSnapshot::Guides;
  ASSERT_EQ(host.load(write("c.xml", "t", scratch.at("learning.txt"))).error, "");
  const unsigned long loaded = host.status(Guides::WithChoices).taken;
  host.handleKey(kK, Down);
  const StatusSnapshot& composed = host.status(Guides::WithChoices);
  EXPECT_NE(composed.taken, loaded);
  EXPECT_EQ(composed.headword, sjis("きょう"));
  const unsigned long taken = composed.taken;
  host.handleKey(kK, Up);      // the table has nothing for a release
  host.handleKey(0x5A, Down);  // nor for Z
  EXPECT_EQ(host.status(Guides::WithChoices).taken, taken);
  host.handleKey(kJ, Down);
  EXPECT_NE(host.status(Guides::WithChoices).taken, taken);
  EXPECT_EQ(host.status(Guides::WithChoices).headword, "");
  // The status window's questions move the selection: asked again after every key event.
  const unsigned long displayed = host.status().taken;
  host.handleKey(kK, Up);
  EXPECT_NE(host.status().taken, displayed);
}

TEST_F(EngineHostTest, AReloadThatFailsKeepsTheRunningTablesAndSaysWhere) {
  const std::string learning = scratch.at("learning.txt");
  ASSERT_EQ(host.load(write("c.xml", "old", learning)).error, "");
  host.handleKey(kA, Down);
  ASSERT_FALSE(released(kB));

  const std::string broken = scratch.at("broken.xml");
  std::ofstream(broken) << "<configuration><table id=\"normal\">\n<x/>";
  const std::string error = host.load(broken).error;
  EXPECT_EQ(error.rfind(broken + ":2:", 0), 0u) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
  std::ofstream(scratch.at("unknown.xml")) << "<configuration>\n  <tabel/></configuration>";
  EXPECT_EQ(host.load(scratch.at("unknown.xml")).error,
            scratch.at("unknown.xml") + ":2:11: Unknown Type \"tabel\"");
  EXPECT_EQ(host.load(scratch.at("missing.xml")).error,
            scratch.at("missing.xml") + ": cannot be read: No such file or directory");

  EXPECT_TRUE(host.loaded());
  EXPECT_FALSE(released(kB)) << "nothing changes on a failure";
  EXPECT_EQ(guide(kC), "old");
}

TEST_F(EngineHostTest, AReloadSavesTheLearntWordsBeforeTheNewTreeReadsThem) {
  const std::string learning = scratch.at("learning.txt");
  ASSERT_EQ(host.load(write("c.xml", "old", learning)).error, "");
  host.handleKey(kA, Down);
  host.storeLearningPair(sjis("きょう"), sjis("今日"));
  host.handleKey(kK, Down);
  EXPECT_EQ(host.headword(), sjis("きょう"));
  EXPECT_EQ(guide(kJ), sjis("今日")) << "a learning pair is seen by the next snapshot";

  const HostLoad reload = host.load(write("c.xml", "new", learning));
  ASSERT_EQ(reload.error, "");
  EXPECT_TRUE(reload.notes.empty());
  EXPECT_TRUE(released(kB)) << "a key held for the old tree";
  EXPECT_NE(readFile(learning).find(sjis("きょう /今日")), std::string::npos) << readFile(learning);
  EXPECT_EQ(guide(kC), "new");
  EXPECT_EQ(host.headword(), "") << "the new tree starts without a composition";
  host.handleKey(kK, Down);
  EXPECT_EQ(guide(kJ), sjis("今日")) << "the new tree read the learning file after the save";
}

// The learning file's folder cannot be made while a file stands in its place: the words are
// saved nowhere, and the new tables must still have them.
TEST_F(EngineHostTest, AReloadWhoseWordsCannotBeSavedHandsThemToTheNewTables) {
  const std::string blocker = scratch.at("words");
  const std::string learning = blocker + "/learning.txt";
  ASSERT_EQ(host.load(write("c.xml", "old", learning)).error, "");
  host.storeLearningPair(sjis("きょう"), sjis("今日"));
  std::ofstream(blocker) << "in the way";

  ::testing::internal::CaptureStderr();
  const HostLoad reload = host.load(write("c.xml", "new", learning));
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(reload.error, "");
  ASSERT_FALSE(reload.notes.empty());
  EXPECT_NE(reload.notes[0].find("could not be saved"), std::string::npos) << reload.notes[0];
  EXPECT_NE(said.find(learning), std::string::npos) << "the failure names the file: " << said;
  EXPECT_EQ(guide(kC), "new") << "the new tables run all the same";
  host.handleKey(kK, Down);
  EXPECT_EQ(guide(kJ), sjis("今日")) << "the new tables offer the word that was not saved";

  std::filesystem::remove(blocker);
  host.release();
  EXPECT_FALSE(host.loaded());
  // The new tables found the file unreadable then: they save beside it, never over it.
  const std::string onDisk = readFile(learning) + readFile(learning + ".unsaved");
  EXPECT_NE(onDisk.find(sjis("きょう /今日")), std::string::npos)
      << "the new tables saved it: " << onDisk;
  EXPECT_EQ(host.status().table, "") << "no tree, no status";
}

}  // namespace
}  // namespace Tsumiki
