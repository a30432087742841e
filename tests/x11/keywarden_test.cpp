// Keywarden under a real X server: harness keys are swallowed and reported, the tool's own are
// not; the keyboard comes back when the window is stuck, when it is destroyed, on uninstall.
#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include "tests/support/process_census.h"
#include "tests/x11/hooked_desktop.h"

namespace Tsumiki::Testing {
namespace {

std::vector<KeyMessage> pressAndRelease(const std::vector<int>& vks) {
  std::vector<KeyMessage> expected;
  for (int vk : vks) {
    expected.push_back({vk, false});
    expected.push_back({vk, true});
  }
  return expected;
}

struct Layout {
  const char* layout;
  const char* model;
  std::vector<int> vks;
};

class HarnessKeys : public HookedDesktop, public ::testing::WithParamInterface<Layout> {};

TEST_P(HarnessKeys, ReachTheWindowAsVkCodesAndNotTheReceiver) {
  useLayout(GetParam().layout, GetParam().model);
  install();
  for (int vk : GetParam().vks) harness->tap(vk);
  std::vector<KeyMessage> expected = pressAndRelease(GetParam().vks);
  EXPECT_TRUE(waitForMessages(expected.size()));
  EXPECT_EQ(messages(), expected);
  EXPECT_EQ(textBeforeMarker(), "");
  EXPECT_EQ(receiver->keyPresses(), 0) << "keys leaked past the grab";
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, HarnessKeys,
    ::testing::Values(Layout{"us", "pc105", {'A',  'Z',  '0',  '9',  0xBA, 0xBB, 0xBC,
                                             0xBD, 0xBE, 0xBF, 0xC0, 0xDB, 0xDC, 0xDD,
                                             0xDE, 0x1C, 0x1D, 0x0D, 0x20, 0x10}},
                      Layout{"jp",
                             "jp106",
                             {'A', 'Q', '1', 0xBA, 0xBB, 0xBD, 0xDE, 0xC0, 0xDB, 0xDD, 0xDC, 0xE2,
                              0xBF, 0x1C, 0x1D, 0x15, 0xF3, 0xF0}}),
    [](const auto& info) { return std::string(info.param.layout); });

TEST_F(HookedDesktop, ToolKeysReachTheReceiverAndAreNotReported) {
  install();
  desktop->sendKey('A', false);
  desktop->sendKey('A', true);
  desktop->sendKey(0xBD, false);
  desktop->sendKey(0xBD, true);
  EXPECT_EQ(textBeforeMarker(), "a-");
  harness->tap('B');  // a reported key after them proves the hook was listening
  ASSERT_TRUE(waitForMessages(2));
  EXPECT_EQ(messages(), pressAndRelease({'B'}));
}

TEST_F(HookedDesktop, HeldKeyRepeatsOnceOverWhenPassedOnHeld) {
  // The window passes each press on as a held key, as a "sendkey" with iskeyup="false" does;
  // the server repeats that held key too, so each reported repeat must not add another.
  X11Desktop passOn(server->displayName());
  onKey = [&](const KeyMessage& key) { passOn.sendKey(key.vk, key.up); };
  install();
  harness->press('A');
  ASSERT_TRUE(waitForMessages(12, 10s)) << "no autorepeat reported";
  harness->release('A');
  ASSERT_TRUE(waitUntil([&] { return !messages().empty() && messages().back().up; }));
  std::vector<KeyMessage> all = messages();
  int downs = 0;
  for (const KeyMessage& key : all) downs += key.vk == 'A' && !key.up;
  EXPECT_EQ(all.back(), (KeyMessage{'A', true}));
  std::string typed = textBeforeMarker();
  EXPECT_EQ(typed.find_first_not_of('a'), std::string::npos) << typed;
  EXPECT_NEAR(static_cast<int>(typed.size()), downs, 2) << "repeated twice over, or not at all";
}

TEST_F(HookedDesktop, KeyboardPluggedInAfterInstallIsGrabbedToo) {
  install();
  HarnessKeyboard plugged(server->displayName());  // a new master with its own XTEST keyboard
  // The grab follows the hierarchy notice asynchronously: until it is in place taps reach the
  // receiver, and one may be split by it (press passed on, release reported).
  const KeyMessage pressed{'P', false};
  bool reported = waitUntil(
      [&] {
        plugged.tap('P');
        return waitUntil(
            [&] {
              std::vector<KeyMessage> all = messages();
              return std::find(all.begin(), all.end(), pressed) != all.end();
            },
            100ms);
      },
      5s);
  ASSERT_TRUE(reported) << "the new keyboard was not grabbed";
  for (const KeyMessage& key : messages()) EXPECT_EQ(key.vk, 'P') << key;
  textBeforeMarker();  // taps made before the grab came may have reached the receiver
  size_t before = messages().size();
  plugged.tap('Q');
  ASSERT_TRUE(waitForMessages(before + 2));
  EXPECT_EQ(textBeforeMarker(), "") << "the new keyboard's keys leaked";
}

TEST_F(HookedDesktop, InstallTwiceFailsAndUninstallLeavesNoGrab) {
  install();
  EXPECT_FALSE(InstallHook(window->window()));
  EXPECT_TRUE(UninstallHook());
  installed = false;
  EXPECT_FALSE(UninstallHook());
  harness->tap('K');
  EXPECT_TRUE(receiver->waitForText("k")) << "keys stay grabbed after UninstallHook";
  EXPECT_TRUE(messages().empty());
  install();  // the grabs are free again
  harness->tap('L');
  EXPECT_TRUE(waitForMessages(2));
}

// Messages of the first guard still wait in the window's queue when the second one starts:
// the second goes on after them, so none of its keys is mistaken for one decided already.
TEST_F(HookedDesktop, ReinstalledHookGoesOnAfterTheOldGuardsMessages) {
  install();
  harness->press('E');
  ASSERT_TRUE(waitForMessages(1));
  setAcknowledging(false);  // the window is busy: E's reported release waits in its queue
  ASSERT_TRUE(UninstallHook());
  installed = false;
  ASSERT_TRUE(waitForMessages(2)) << "E's release was not reported at uninstall";
  harness->release('E');
  install();
  harness->tap('L');
  ASSERT_TRUE(waitForMessages(4));
  setAcknowledging(true);
  std::vector<KeyMessage> expected = pressAndRelease({'E', 'L'});
  EXPECT_TRUE(waitUntil([&] { return handledMessages().size() >= expected.size(); }));
  EXPECT_EQ(handledMessages(), expected);
}

pid_t guardProcess() { return keyboardGuardOf(getpid()); }

TEST_F(HookedDesktop, KilledGuardIsReplaced) {
  install();
  pid_t first = guardProcess();
  ASSERT_GT(first, 0);
  ::testing::internal::CaptureStderr();
  kill(first, SIGKILL);
  EXPECT_TRUE(waitUntil([&] { return guardProcess() > 0 && guardProcess() != first; }));
  // Taps made before the new guard holds the keyboards reach the receiver.
  bool reported = waitUntil(
      [&] {
        harness->tap('G');
        return waitForMessages(2, 100ms);
      },
      5s);
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(reported) << "no key reached the window after the guard was killed";
  EXPECT_NE(errors.find("keywarden: the keyboard guard (process " + std::to_string(first) +
                        ") ended; starting another"),
            std::string::npos)
      << errors;
}

// A guard killed again and again: three replacements a minute, then keys go straight to the
// applications, the program can tell, and a minute after the first replacement another guard
// takes the keyboards back.
TEST_F(HookedDesktop, GuardsThatKeepEndingAreReplacedAgainOnceTheMinuteIsOver) {
  install();
  ::testing::internal::CaptureStderr();
  auto firstKill = std::chrono::steady_clock::now();
  for (int kill = 0; kill < 3; ++kill) {
    pid_t guard = guardProcess();
    ASSERT_GT(guard, 0);
    ::kill(guard, SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return guardProcess() > 0 && guardProcess() != guard; }))
        << "guard " << kill + 1 << " was not replaced";
    EXPECT_TRUE(waitUntil([] { return !KeywardenUnguarded(); })) << "guard " << kill + 1;
  }
  pid_t fourth = guardProcess();
  ::kill(fourth, SIGKILL);
  EXPECT_TRUE(waitUntil([&] { return KeywardenUnguarded() != 0; }))
      << "the program cannot tell that it runs without its guard";
  EXPECT_EQ(guardProcess(), 0) << "a fourth replacement within the minute";
  harness->tap('U');
  EXPECT_TRUE(receiver->waitForText("u")) << "keys do not reach the applications";

  // Back once the first replacement is a minute old; keys are the program's again.
  EXPECT_TRUE(waitUntil([&] { return KeywardenUnguarded() == 0; }, 75s)) << "no guard ever again";
  auto back = std::chrono::steady_clock::now() - firstKill;
  EXPECT_GE(back, 55s) << "more than three replacements a minute";
  EXPECT_GT(guardProcess(), 0);
  textBeforeMarker();
  size_t before = messages().size();
  bool reported = waitUntil(
      [&] {
        harness->tap('G');
        return waitForMessages(before + 2, 100ms);
      },
      5s);
  EXPECT_TRUE(reported) << "keys do not reach the window again";
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("keys go straight to the applications until another starts in"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find("holds the keyboards"), std::string::npos) << errors;
}

TEST_F(HookedDesktop, InstallRefusesAWindowThatDoesNotExist) {
  EXPECT_FALSE(InstallHook(0));
  EXPECT_FALSE(InstallHook(0x7FFFFFF));
  install();  // a failed install leaves nothing behind
}

TEST_F(HookedDesktop, StuckWindowLetsKeysThroughAndIsHookedAgainWhenItAnswers) {
  install();
  setAcknowledging(false);
  harness->tap('A');
  ASSERT_TRUE(waitForMessages(2));
  // Keep typing as a person would until keys reach the application directly.
  bool through = waitUntil(
      [&] {
        harness->tap('B');
        return waitUntil([&] { return receiver->text().find('b') != std::string::npos; }, 150ms);
      },
      8s);
  ASSERT_TRUE(through) << "the keyboard stayed dead while the window was stuck";
  EXPECT_EQ(receiver->text().substr(0, 2), "ab") << "the key the window never took comes first";
  setAcknowledging(true);
  EXPECT_TRUE(handledMessages().empty()) << "keys given back were handled when it woke";
  size_t before = messages().size();
  bool hooked = waitUntil(
      [&] {
        harness->tap('C');
        return waitForMessages(before + 1, 100ms);
      },
      5s);
  ASSERT_TRUE(hooked) << "the grabs did not come back after the window answered";
  // Taps made before the grab came back (it waits for the hook's next check) reached the
  // receiver; from a reported key on, nothing may.
  EXPECT_EQ(textBeforeMarker().find_first_not_of("abc"), std::string::npos);
  before = messages().size();
  harness->tap('D');
  ASSERT_TRUE(waitForMessages(before + 2));
  EXPECT_EQ(textBeforeMarker(), "") << "keys leak past the grabs taken again";
}

TEST_F(HookedDesktop, DestroyedWindowLetsKeysThrough) {
  install();
  window.reset();  // its connection closes, and the window goes with it
  bool through = waitUntil(
      [&] {
        harness->tap('D');
        return waitUntil([&] { return receiver->text().find('d') != std::string::npos; }, 100ms);
      },
      5s);
  EXPECT_TRUE(through) << "keys stay grabbed for a window that no longer exists";
}

}  // namespace
}  // namespace Tsumiki::Testing
