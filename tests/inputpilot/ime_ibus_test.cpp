// InputPilot against IBus with anthy: open and close by switching the global engine.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "inputpilot/ibus_backend.h"
#include "inputpilot/inputpilot.h"
#include "tests/inputpilot/framework_session.h"

namespace InputPilot::Testing {
namespace {

// The tests share one session and one installation of InputPilot, while observer holds a
// connection of its own, so a test checks the engine the daemon reports and not just the return
// value of a request. SetUp empties the field but leaves the engine as the last test left it,
// hence each test first asks for the state it needs.
class IbusIme : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (std::string missing = missingPackage("ibus"); !missing.empty()) {
      skipReason = missing;
      return;
    }
    session = std::make_unique<FrameworkSession>("ibus");
    // The daemon lists its engines a moment after it is up.
    waitUntil(
        [] {
          // A fresh backend for each attempt, so a failed connect carries nothing into the next
          // one.
          IbusBackend probe;
          std::string why;
          return probe.connect(why);
        },
        20s);
    // True here does not prove that ibus was reached: an install without a framework succeeds too,
    // and the waits in the tests are what would expose it.
    installed = InstallInputPilot(session->appWindow());
    observer = std::make_unique<IbusBackend>();
    std::string why;
    observer->connect(why);
  }
  static void TearDownTestSuite() {
    // Uninstalls while the daemon and the display still run; resetting the session ends both.
    UninstallInputPilot();
    observer.reset();
    session.reset();
  }
  void SetUp() override {
    if (!skipReason.empty()) GTEST_SKIP() << "skipped: " << skipReason;
    ASSERT_TRUE(installed);
    session->clear();
  }

  static inline std::string skipReason;
  static inline std::unique_ptr<FrameworkSession> session;
  static inline std::unique_ptr<IbusBackend> observer;  // reads the global engine back
  static inline bool installed = false;
};

TEST_F(IbusIme, OnSwitchesToTheJapaneseEngineAndOffBack) {
  ASSERT_TRUE(SetCurrentWindowImeOn());
  // Keys typed before the switch has taken effect would reach the field as plain letters.
  ASSERT_TRUE(waitUntil([] { return observer->isComposing(); }));
  session->type("ka");
  EXPECT_TRUE(session->waitForPreedit("か", 10s)) << "preedit: " << session->preedit();
  session->pressReturn();
  EXPECT_TRUE(session->waitForCommitted("か")) << session->committed();
  session->clear();

  InputIme(toShiftJis("かな").c_str());
  EXPECT_TRUE(session->waitForPreedit("かな")) << "preedit: " << session->preedit();
  session->pressReturn();
  EXPECT_TRUE(session->waitForCommitted("かな")) << session->committed();
  // Committed text adds up until it is cleared: without this the last check would find かなka
  // instead of ka.
  session->clear();

  ASSERT_TRUE(SetCurrentWindowImeOff());
  ASSERT_TRUE(waitUntil([] { return !observer->isComposing(); }));
  session->type("ka");
  EXPECT_TRUE(session->waitForCommitted("ka")) << session->committed();
}

TEST_F(IbusIme, ModesDoNothing) {
  SetCurrentWindowImeOff();
  // Starts closed, so that a mode request that opened the engine would show below.
  ASSERT_TRUE(waitUntil([] { return !observer->isComposing(); }));
  EXPECT_TRUE(SetCurrentWindowImeAlphaNum());
  EXPECT_TRUE(SetCurrentWindowImeNative());
  EXPECT_FALSE(observer->isComposing()) << "a mode request does not open the input method";
}

}  // namespace
}  // namespace InputPilot::Testing
