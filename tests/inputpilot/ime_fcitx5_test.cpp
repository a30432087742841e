// InputPilot against fcitx5 with anthy, driving a GTK text field under a private Xvfb.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "inputpilot/block_place.h"
#include "inputpilot/dbus_link.h"
#include "inputpilot/inputpilot.h"
#include "inputpilot/shared_block.h"
#include "tests/inputpilot/framework_session.h"

namespace InputPilot::Testing {
namespace {

// The block's file for the environment the test runs in.
std::string blockFile() {
  std::string error;
  return blockPath(error);
}

std::string sjis(const std::string& utf8) { return toShiftJis(utf8); }

class Fcitx5Ime : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (std::string missing = missingPackage("fcitx5"); !missing.empty()) {
      skipReason = missing;
      return;
    }
    session = std::make_unique<FrameworkSession>("fcitx5");
    installed = InstallInputPilot(session->appWindow());
    std::string error;
    bus = std::make_unique<DBusLink>();
    bus->openSession(error);
  }
  static void TearDownTestSuite() {
    UninstallInputPilot();
    bus.reset();
    session.reset();
  }
  void SetUp() override {
    if (!skipReason.empty()) GTEST_SKIP() << "skipped: " << skipReason;
    ASSERT_TRUE(installed);
    // Each test starts closed, in hiragana mode, with an empty field.
    SetCurrentWindowImeOn();
    SetCurrentWindowImeNative();
    SetCurrentWindowImeOff();
    ASSERT_TRUE(waitUntil([] { return state() == 1; }));
    session->clear();
  }

  // fcitx5's own view of the focused context: 2 active, 1 inactive.
  static int state() {
    int value = 0;
    intArg(
        bus->call("org.fcitx.Fcitx5", "/controller", "org.fcitx.Fcitx.Controller1", "State").get(),
        value);
    return value;
  }
  // Types `keys` as the user would, then Return, and answers what the field received.
  static std::string typeAndCommit(const std::string& keys) {
    session->type(keys);
    waitUntil([&] { return !session->preedit().empty() || !session->committed().empty(); });
    session->pressReturn();
    waitUntil([] { return session->preedit().empty() && !session->committed().empty(); });
    std::this_thread::sleep_for(100ms);  // let a late commit arrive before it is read
    std::string text = session->committed();
    session->clear();
    return text;
  }

  static inline std::string skipReason;
  static inline std::unique_ptr<FrameworkSession> session;
  static inline std::unique_ptr<DBusLink> bus;
  static inline bool installed = false;
};

TEST_F(Fcitx5Ime, OnComposesTypedRomajiAndOffTypesDirectly) {
  ASSERT_TRUE(SetCurrentWindowImeOn());
  EXPECT_TRUE(waitUntil([] { return state() == 2; }));
  session->type("ka");
  EXPECT_TRUE(session->waitForPreedit("か")) << "preedit: " << session->preedit();
  session->pressReturn();
  EXPECT_TRUE(session->waitForCommitted("か")) << session->committed();
  session->clear();

  ASSERT_TRUE(SetCurrentWindowImeOff());
  EXPECT_TRUE(waitUntil([] { return state() == 1; }));
  session->type("ka");
  EXPECT_TRUE(session->waitForCommitted("ka")) << session->committed();
  EXPECT_EQ(session->preedit(), "");
}

TEST_F(Fcitx5Ime, ModesSetTheEngineWithoutOpeningOrClosingIt) {
  SetCurrentWindowImeOn();
  ASSERT_TRUE(waitUntil([] { return state() == 2; }));
  ASSERT_TRUE(SetCurrentWindowImeAlphaNum());
  EXPECT_EQ(state(), 2) << "a mode request leaves the input method open";
  EXPECT_EQ(typeAndCommit("ka"), "ｋａ");
  ASSERT_TRUE(SetCurrentWindowImeNative());
  EXPECT_EQ(typeAndCommit("ka"), "か");

  // Set while closed, the mode is there when the input method opens.
  SetCurrentWindowImeOff();
  ASSERT_TRUE(waitUntil([] { return state() == 1; }));
  SetCurrentWindowImeAlphaNum();
  EXPECT_EQ(state(), 1) << "a mode request leaves the input method closed";
  SetCurrentWindowImeOn();
  ASSERT_TRUE(waitUntil([] { return state() == 2; }));
  EXPECT_EQ(typeAndCommit("ka"), "ｋａ");
}

TEST_F(Fcitx5Ime, InputImeEntersTheComposition) {
  SetCurrentWindowImeOn();
  ASSERT_TRUE(waitUntil([] { return state() == 2; }));
  ASSERT_TRUE(InputIme(sjis("か").c_str()));
  EXPECT_TRUE(session->waitForPreedit("か")) << "preedit: " << session->preedit();
  EXPECT_EQ(session->committed(), "") << "still composing, nothing committed";
  session->pressReturn();
  EXPECT_TRUE(session->waitForCommitted("か")) << session->committed();
  session->clear();

  // Small kana, ん before a vowel, the long mark, katakana (composed as hiragana; anthy
  // spells vu as ヴ), in one go; then a second call joins the same composition.
  InputIme(sjis("きゃっかんいヴァー").c_str());
  InputIme(sjis("カナ").c_str());
  EXPECT_TRUE(session->waitForPreedit("きゃっかんいヴぁーかな")) << session->preedit();
  session->pressReturn();
  EXPECT_TRUE(session->waitForCommitted("きゃっかんいヴぁーかな")) << session->committed();
}

TEST_F(Fcitx5Ime, CharactersWithoutRomajiAreTypedAsTheyAre) {
  SetCurrentWindowImeOn();
  ASSERT_TRUE(waitUntil([] { return state() == 2; }));
  // ASCII letters are keys the engine composes; Ａ and 漢 have no romaji: they go in as they
  // are, after what was composed so far, and the composition goes on behind them.
  InputIme(sjis("kaＡ漢な").c_str());
  EXPECT_TRUE(session->waitForCommitted("かＡ漢")) << session->committed();
  EXPECT_TRUE(session->waitForPreedit("な")) << "preedit: " << session->preedit();
  EXPECT_EQ(state(), 2) << "open again afterwards";
  session->pressReturn();
  EXPECT_TRUE(session->waitForCommitted("かＡ漢な")) << session->committed();
}

TEST_F(Fcitx5Ime, InputImeTypesNothingWhileClosed) {
  ASSERT_TRUE(InputIme(sjis("かa").c_str()));
  session->type("z");  // a marker that arrives after whatever InputIme typed
  EXPECT_TRUE(session->waitForCommitted("z")) << session->committed();
}

TEST_F(Fcitx5Ime, BlockCarriesTheMessageAtoms) {
  FILE* file = std::fopen(blockFile().c_str(), "rb");
  ASSERT_NE(file, nullptr);
  unsigned char bytes[20] = {};
  ASSERT_EQ(std::fread(bytes, 1, 20, file), 20u);
  std::fclose(file);
  auto field = [&](int at) {
    return static_cast<unsigned>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                 bytes[at + 3] << 24);
  };
  std::string name = kSharedName;
  EXPECT_EQ(static_cast<unsigned long>(field(12)), session->existingAtom(name + name));
  EXPECT_EQ(static_cast<unsigned long>(field(16)), session->existingAtom(name));
  EXPECT_NE(field(16), 0u);
  EXPECT_EQ(static_cast<unsigned long>(field(4)), session->appWindow());
}

}  // namespace
}  // namespace InputPilot::Testing
