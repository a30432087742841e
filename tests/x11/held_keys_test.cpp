// Keys held while Keywarden takes the keyboards or lets them go: whoever saw a key go down
// must also see it come up, or it stays down (and autorepeats) there.
#include <algorithm>

#include "tests/x11/hooked_desktop.h"

namespace Tsumiki::Testing {
namespace {

class HeldKeys : public HookedDesktop {
 protected:
  bool reported(const KeyMessage& key) {
    std::vector<KeyMessage> all = messages();
    return std::find(all.begin(), all.end(), key) != all.end();
  }

  // Taps `vk` on `keyboard` until Keywarden reports it: that keyboard is grabbed.
  bool grabbed(HarnessKeyboard& keyboard, int vk) {
    return waitUntil(
        [&] {
          keyboard.tap(vk);
          return waitUntil([&] { return reported({vk, false}); }, 100ms);
        },
        5s);
  }

  // Makes the window stuck and waits until `probe`'s keys reach the receiver.
  bool stuck(HarnessKeyboard& probe) {
    setAcknowledging(false);
    harness->tap('A');
    if (!waitUntil([&] { return reported({'A', true}); })) return false;
    return waitUntil(
        [&] {
          probe.tap('B');
          return waitUntil([&] { return receiver->text().find('b') != std::string::npos; }, 150ms);
        },
        8s);
  }

  // The harness holds E, pressed while the keyboards were not grabbed, and `probe` shows
  // that Keywarden has taken them again: E's release must reach the receiver, not the tool,
  // and the harness keyboard is grabbed again once E is up.
  void expectReleaseReachesTheReceiver(HarnessKeyboard& probe) {
    unsigned e = harness->keycodeOf('E');
    ASSERT_TRUE(grabbed(probe, 'P')) << "the keyboards were not taken again";
    harness->release('E');
    EXPECT_TRUE(waitUntil([&] { return !receiver->keyHeld(e); }, 3s))
        << "the application never saw E come up";
    EXPECT_EQ(receiver->keyReleases(e), 1);
    ASSERT_TRUE(grabbed(*harness, 'D')) << "the harness keyboard was not grabbed after E came up";
    EXPECT_FALSE(reported({'E', false}) || reported({'E', true})) << "E went to the tool";
    textBeforeMarker();  // keys typed before the grab reached the receiver
    size_t before = messages().size();
    harness->tap('F');
    ASSERT_TRUE(waitForMessages(before + 2));
    EXPECT_EQ(textBeforeMarker(), "") << "keys leak past the grab taken after E came up";
  }

  void holdE() {
    harness->press('E');
    unsigned e = harness->keycodeOf('E');
    ASSERT_TRUE(waitUntil([&] { return receiver->keyHeld(e); })) << "E did not reach the receiver";
  }
};

TEST_F(HeldKeys, KeyHeldWhenTheWindowAnswersComesUpInTheApplication) {
  HarnessKeyboard probe(server->displayName());
  install();
  ASSERT_TRUE(stuck(probe)) << "the keyboard stayed dead while the window was stuck";
  holdE();
  setAcknowledging(true);
  expectReleaseReachesTheReceiver(probe);
}

TEST_F(HeldKeys, KeyHeldAtInstallComesUpInTheApplication) {
  HarnessKeyboard probe(server->displayName());
  holdE();
  install();
  expectReleaseReachesTheReceiver(probe);
}

// The reverse: a key pressed under the grab and released after it is gone comes up in the
// application unseen, so Keywarden reports it released when it lets go.
TEST_F(HeldKeys, KeyHeldWhenTheWindowIsStuckIsReportedReleased) {
  HarnessKeyboard probe(server->displayName());
  install();
  harness->press('E');
  ASSERT_TRUE(waitUntil([&] { return reported({'E', false}); }));
  ASSERT_TRUE(stuck(probe)) << "the keyboard stayed dead while the window was stuck";
  EXPECT_TRUE(waitUntil([&] { return reported({'E', true}); })) << "the tool still holds E";
  harness->release('E');
  setAcknowledging(true);
  ASSERT_TRUE(grabbed(*harness, 'D'));
  std::vector<KeyMessage> all = messages();
  EXPECT_EQ(std::count(all.begin(), all.end(), KeyMessage{'E', true}), 1);
}

TEST_F(HeldKeys, KeyHeldAtUninstallIsReportedReleased) {
  install();
  harness->press('E');
  ASSERT_TRUE(waitUntil([&] { return reported({'E', false}); }));
  ASSERT_TRUE(UninstallHook());
  installed = false;
  EXPECT_TRUE(waitUntil([&] { return reported({'E', true}); })) << "the tool still holds E";
  harness->release('E');
}

}  // namespace
}  // namespace Tsumiki::Testing
