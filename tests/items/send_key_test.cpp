/*
 * Each test puts sendkey elements in a table, handles a key and compares the exact keystrokes that
 * reach the desktop. Together they cover the modifiers wrapped around a key, and keys left down
 * until the key that triggered them goes up. Held keys are remembered across calls, so the
 * key-down has to be handled before the key-up that releases them.
 */
#include "engine_fixture.h"

#include <string>
#include <utility>

namespace Tsumiki::testing {
namespace {

using SendKeyTest = EngineTest;

struct SendCase {
  const char* sendkey;  // attributes of one sendkey in an event for 0x41 on both edges
  const char* down;     // sent on the key-down of 0x41
  const char* up;       // sent on its key-up
};

// Any modifier value but "forceup", even an empty one, presses the modifier if it is up. Modifiers
// go down in ascending code order, whatever the attribute order, and come back in reverse: 10d
// 15d, the key, then 15u 10u.
const SendCase kSendCases[] = {
    {"", "41d 41u", "41d 41u"},
    {R"(code="42" iskeyup="false")", "42d", "42u 42d 42u"},  // held, then at once on key-up
    {R"(code="42" iskeyup="TRUE")", "42u", "42u"},
    {R"(code="zz")", "41d 41u", "41d 41u"},  // unreadable code: the key being handled
    {R"(code="42" shift="yes")", "10d 42d 42u 10u", "10d 42d 42u 10u"},
    {R"(code="42" shift="FORCEUP")", "42d 42u", "42d 42u"},  // already up: nothing to force
    {R"(code="42" ctrl="down" alt="")", "11d 12d 42d 42u 12u 11u", "11d 12d 42d 42u 12u 11u"},
    {R"(code="42" kana="x" shift="x" ctrl="forceup")", "10d 15d 42d 42u 15u 10u",
     "10d 15d 42d 42u 15u 10u"},
};

TEST_F(SendKeyTest, SendsTheKeyWithModifiersForcedAndRestored) {
  for (const SendCase& c : kSendCases) {
    SCOPED_TRACE(c.sendkey);
    load(std::string(R"(<table id="normal"><keyevent code="41"><sendkey )") + c.sendkey +
         "/></keyevent></table>");
    EXPECT_EQ(key(0x41, Down), c.down);
    // Depends on the key-down just above: for iskeyup="false" the leading 42u releases the key
    // held then, and 42d 42u is the event running again on the key-up.
    EXPECT_EQ(key(0x41, Up), c.up);
  }
}

TEST_F(SendKeyTest, ModifierHeldElsewhereIsLiftedAndPutBack) {
  load(R"(<table id="normal"><keyevent code="41">
            <sendkey code="42" shift="forceup" alt="forcedown"/></keyevent></table>)");
  desktop.setKeyState(0x10, true);
  desktop.setKeyState(0x12, true);
  // Alt is already down, so forcing it down sends nothing; only shift is lifted and pressed again.
  EXPECT_EQ(key(0x41, Down), "10u 42d 42u 10d");
  EXPECT_FALSE(desktop.isKeyReleased(0x10));
}

// A key state may cost a wait on the desktop: only the modifiers a sendkey forces are asked.
TEST_F(SendKeyTest, OnlyForcedModifiersAreAsked) {
  struct AskingDesktop : RecordingDesktop {
    std::string asked;
    bool isKeyReleased(int vk) override {
      asked += std::to_string(vk) + " ";
      return RecordingDesktop::isKeyReleased(vk);
    }
  } asking;
  // Replaces the fixture's desktop for this test, so the questions asked while a key is handled
  // land in the string.
  ScopedDesktop use(asking);
  // The codes appear in decimal: 17 is 0x11, 16 is 0x10 and 21 is 0x15.
  const std::pair<const char*, const char*> cases[] = {{"", ""},
                                                       {R"(iskeyup="false")", ""},
                                                       {R"(ctrl="forceup")", "17 "},
                                                       {R"(kana="x" shift="x")", "16 21 "}};
  for (const auto& [attributes, asked] : cases) {
    SCOPED_TRACE(attributes);
    load(std::string(R"(<table id="normal"><keyevent code="41"><sendkey )") + attributes +
         "/></keyevent></table>");
    // Cleared after loading, so only what handling the key asks is compared.
    asking.asked.clear();
    holder->handleKey(0x41, Down);
    EXPECT_EQ(asking.asked, asked);
  }
}

TEST_F(SendKeyTest, KeysHeldForOneTriggerGoUpInAscendingOrder) {
  load(R"(<table id="normal"><keyevent code="41" iskeyup="false">
            <sendkey code="43" iskeyup="false"/><sendkey code="42" iskeyup="false"/>
          </keyevent></table>)");
  EXPECT_EQ(key(0x41, Down), "43d 42d");
  // 0x42 is the key being held, not its trigger, so its own key-up releases nothing.
  EXPECT_EQ(key(0x42, Up), "");
  EXPECT_EQ(key(0x41, Up), "42u 43u");
}

TEST_F(SendKeyTest, HeldKeyIsReleasedEvenAfterTheTableChanged) {
  load(R"(<table id="normal"><keyevent code="41" iskeyup="false">
            <sendkey code="42" iskeyup="false"/><changetable idref="t"/></keyevent></table>
          <table id="t"/>)");
  EXPECT_EQ(key(0x41, Down), "42d");
  // The new table is empty, so this release comes from the holder's record of held keys, not from
  // a table.
  EXPECT_EQ(key(0x41, Up), "42u");
}

TEST_F(SendKeyTest, GuideWordKeepsItsLetterCase) {
  load(R"(<table id="normal"><keyevent code="41"><sendkey GuideWord="Ab" fontcolor="ff00"/>
          </keyevent></table>)");
  EXPECT_EQ(guide(0x41), "Ab");
}

}  // namespace
}  // namespace Tsumiki::testing
