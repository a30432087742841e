// The addon inside an fcitx5 instance of this process, fed by fcitx5's testfrontend module: no
// display, no bus, no client. Keys go to an input context of the test frontend; what the addon
// commits, forwards, lets through and shows as preedit is read from fcitx5 itself. The desktop
// tests beside this one take the same addon through real clients.
#include <gtest/gtest.h>

#include <fcitx-utils/eventdispatcher.h>
#include <fcitx-utils/key.h>
#include <fcitx-utils/testing.h>
#include <fcitx/addonmanager.h>
#include <fcitx/event.h>
#include <fcitx/inputcontext.h>
#include <fcitx/inputcontextmanager.h>
#include <fcitx/inputpanel.h>
#include <fcitx/instance.h>
#include <testfrontend_public.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/fcitx5/addon_configuration.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/wait_until.h"

namespace Tsumiki::Testing {
namespace {

fcitx::Instance* instance = nullptr;
ScratchDirectory* home = nullptr;
// A dictionary folder for each test, kept to the end: the tree a test loaded saves what it
// learnt into its own folder when the next test's reload lets it go.
std::vector<std::unique_ptr<DictionaryFolder>>* folders = nullptr;

std::string configurationFile() { return home->at(".tsumikifude"); }

void writeConfiguration(const std::string& text) {
  std::ofstream(configurationFile(), std::ios::binary | std::ios::trunc) << text;
}

// One input context of the test frontend, in focus, and what fcitx5 did with its keys.
class AddonInProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    folders->push_back(std::make_unique<DictionaryFolder>());
    dictionaries = folders->back().get();
    writeConfiguration(kanaConfiguration(*dictionaries));
    instance->reloadAddonConfig("tsumikifude");
    frontend = instance->addonManager().addon("testfrontend");
    ASSERT_NE(frontend, nullptr) << "fcitx5's testfrontend module did not load";
    uuid = frontend->call<fcitx::ITestFrontend::createInputContext>("addon-test");
    ic = instance->inputContextManager().findByUUID(uuid);
    ASSERT_NE(ic, nullptr);
    ic->setCapabilityFlags(fcitx::CapabilityFlag::Preedit);
    ic->focusIn();
    watchers.emplace_back(
        instance->watchEvent(fcitx::EventType::InputContextCommitString,
                             fcitx::EventWatcherPhase::PreInputMethod, [this](fcitx::Event& event) {
                               auto& commit = static_cast<fcitx::CommitStringEvent&>(event);
                               if (commit.inputContext() == ic) committed += commit.text();
                             }));
    watchers.emplace_back(
        instance->watchEvent(fcitx::EventType::InputContextForwardKey,
                             fcitx::EventWatcherPhase::PreInputMethod, [this](fcitx::Event& event) {
                               auto& forward = static_cast<fcitx::ForwardKeyEvent&>(event);
                               if (forward.inputContext() == ic && !forward.isRelease())
                                 forwarded.push_back(forward.key().toString());
                             }));
    // A key the addon let through reaches the phases after the input method's.
    watchers.emplace_back(instance->watchEvent(fcitx::EventType::InputContextKeyEvent,
                                               fcitx::EventWatcherPhase::PostInputMethod,
                                               [this](fcitx::Event& event) {
                                                 auto& key = static_cast<fcitx::KeyEvent&>(event);
                                                 if (key.inputContext() == ic && !key.isRelease())
                                                   passed.push_back(key.rawKey().toString());
                                               }));
  }

  void TearDown() override {
    watchers.clear();
    if (frontend && ic) frontend->call<fcitx::ITestFrontend::destroyInputContext>(uuid);
  }

  // Presses and releases each key (fcitx5's names: "k", "F2", "space").
  void tap(std::initializer_list<const char*> keys) {
    for (const char* name : keys) {
      frontend->call<fcitx::ITestFrontend::keyEvent>(uuid, fcitx::Key(name), false);
      frontend->call<fcitx::ITestFrontend::keyEvent>(uuid, fcitx::Key(name), true);
    }
  }

  std::string preedit() const {
    return ic->inputPanel().clientPreedit().toString() + ic->inputPanel().preedit().toString();
  }

  DictionaryFolder* dictionaries = nullptr;
  fcitx::AddonInstance* frontend = nullptr;
  fcitx::ICUUID uuid{};
  fcitx::InputContext* ic = nullptr;
  std::string committed;
  std::vector<std::string> forwarded;
  std::vector<std::string> passed;
  std::vector<std::unique_ptr<fcitx::HandlerTableEntry<fcitx::EventHandler>>> watchers;
};

TEST_F(AddonInProcess, KanaKeysBuildThePreeditAndTheWordKeysCommit) {
  // "normal" lets every key through untouched.
  tap({"k"});
  EXPECT_EQ(passed, std::vector<std::string>{"k"});
  EXPECT_EQ(committed, "");
  tap({"F2", "k", "n", "j"});
  EXPECT_EQ(preedit(), "かんじ");
  EXPECT_EQ(passed.size(), 1u) << "a kana key went on to the application";
  tap({"space"});
  EXPECT_EQ(committed, "漢字");
  EXPECT_EQ(preedit(), "");
  tap({"k", "n", "j", "2"});
  EXPECT_EQ(committed, "漢字幹事");
  tap({"k", "a", "Return"});
  EXPECT_EQ(committed, "漢字幹事かあ");
  EXPECT_EQ(preedit(), "");
  // A key the table sends as another key is forwarded as that key, not let through.
  tap({"q"});
  EXPECT_EQ(forwarded, std::vector<std::string>{"z"});
  EXPECT_EQ(passed.size(), 1u);
}

TEST_F(AddonInProcess, ThePreeditGoesToTheInputPanelForAClientThatShowsNone) {
  ic->setCapabilityFlags(fcitx::CapabilityFlags());
  tap({"F2", "k", "n"});
  EXPECT_EQ(ic->inputPanel().clientPreedit().toString(), "");
  EXPECT_EQ(ic->inputPanel().preedit().toString(), "かん");
  tap({"Return"});
  EXPECT_EQ(committed, "かん");
  EXPECT_EQ(ic->inputPanel().preedit().toString(), "");
}

TEST_F(AddonInProcess, AFailedReloadKeepsTheTablesAndAGoodOneSavesTheWordsFirst) {
  tap({"F2", "k", "n", "j", "space"});
  ASSERT_EQ(committed, "漢字");
  writeConfiguration("<configuration>");
  instance->reloadAddonConfig("tsumikifude");
  tap({"k", "a", "Return"});
  EXPECT_EQ(committed, "漢字かあ") << "the running tables were lost to a file that did not load";

  writeConfiguration(
      "<configuration><table id=\"normal\">"
      "<keyevent code=\"51\" iskeyup=\"false\"><sendkey code=\"58\"/></keyevent>"
      "<keyevent code=\"other\" iskeyup=\"false\"><sendkey iskeyup=\"false\"/></keyevent>"
      "</table></configuration>");
  instance->reloadAddonConfig("tsumikifude");
  // The tree let go saves on a thread of its own.
  EXPECT_TRUE(waitUntil([&] {
    return fileText(dictionaries->learningFile()).find(sjis("/漢字\\1/")) != std::string::npos;
  })) << "the tree let go at the reload did not save what it learnt";
  tap({"q", "k"});
  EXPECT_EQ(forwarded, std::vector<std::string>{"x"});
  EXPECT_EQ(passed, std::vector<std::string>{"k"});
  EXPECT_EQ(committed, "漢字かあ");
}

}  // namespace
}  // namespace Tsumiki::Testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  using namespace Tsumiki::Testing;
  ScratchDirectory scratch("tsumiki-addon-in-process-");
  std::vector<std::unique_ptr<DictionaryFolder>> testFolders;
  testFolders.push_back(std::make_unique<DictionaryFolder>());
  home = &scratch;
  folders = &testFolders;
  // The configuration is looked for in this home, and fcitx5 finds the addon in the build tree
  // and its test modules where Debian installs them.
  setenv("HOME", scratch.path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", scratch.at(".config").c_str(), 1);
  writeConfiguration(kanaConfiguration(*testFolders.front()));
  fcitx::setupTestingEnvironment(BUILD_DIR, {"lib/fcitx5"}, {"share/fcitx5"});
  char name[] = "addon_in_process_tests";
  char disable[] = "--disable=all";
  char enable[] = "--enable=testfrontend,testim,keyboard,tsumikifude";
  char* arguments[] = {name, disable, enable};
  fcitx::Instance fcitx5(3, arguments);
  fcitx5.addonManager().registerDefaultLoader(nullptr);
  instance = &fcitx5;
  int status = 1;
  // The tests run inside fcitx5's event loop, once it has loaded its addons.
  fcitx::EventDispatcher dispatcher;
  dispatcher.attach(&fcitx5.eventLoop());
  dispatcher.schedule([&] {
    if (!fcitx5.addonManager().addon("tsumikifude", true)) {
      std::fprintf(stderr, "addon_in_process_tests: the addon did not load from %s/lib/fcitx5\n",
                   BUILD_DIR);
    } else {
      status = RUN_ALL_TESTS();
    }
    fcitx5.exit();
  });
  fcitx5.exec();
  return status;
}
