#include "engine_fixture.h"

#include <boost/make_shared.hpp>

#include "items/key_event.h"
#include "items/table.h"

namespace Tsumiki::testing {
namespace {

using KeyTableTest = EngineTest;

// Each action sends a key of its own, so the transcript shows which events ran.
TEST_F(KeyTableTest, AnyKeyEventRunsOnBothEdgesOfEveryKey) {
  load(R"(<table id="normal"><keyevent><sendkey code="20"/></keyevent></table>)");
  EXPECT_EQ(key(0x01, Down), "20d 20u");
  EXPECT_EQ(key(0xff, Up), "20d 20u");
  EXPECT_EQ(key(0x41, Both), "20d 20u 20d 20u");
}

TEST_F(KeyTableTest, AnyKeyAndFiledEventsRunAndLabelInDocumentOrder) {
  load(R"(<table id="normal">
            <keyevent code="41" iskeyup="false"><sendkey code="31"/></keyevent>
            <keyevent iskeyup="false"><sendkey code="32" guideword="any"/></keyevent>
            <keyevent code="41"><sendkey code="33" guideword="both"/></keyevent>
            <keyevent iskeyup="true"><sendkey code="34"/></keyevent>
            <keyevent code="41" iskeyup="true"><sendkey code="35"/></keyevent>
            <keyevent code="other"><sendkey code="4f" guideword="other"/></keyevent>
          </table>)");
  EXPECT_EQ(key(0x41, Down), "31d 31u 32d 32u 33d 33u");
  EXPECT_EQ(key(0x41, Up), "33d 33u 34d 34u 35d 35u");
  EXPECT_EQ(key(0x41, Both), "31d 31u 32d 32u 33d 33u 33d 33u 34d 34u 35d 35u");
  EXPECT_EQ(key(0x42, Down), "32d 32u");
  EXPECT_EQ(key(0x42, Up), "34d 34u");
  EXPECT_EQ(guide(0x41), "any");
  EXPECT_EQ(guide(0x42), "any");
  EXPECT_EQ(holder->getCurrentGuideWord(0x41, Up), "both");
  EXPECT_EQ(holder->getCurrentGuideWord(0x42, Up), "");  // an event without a word hides "other"
}

// A table of many any-key events holds each once: 256 copies of each made such a file cost
// hundreds of times its size.
TEST(KeyTable, AnyKeyEventIsHeldOnce) {
  auto table = boost::make_shared<TTable>();
  auto event = boost::make_shared<TKeyEvent>();
  table->addChild(event);
  EXPECT_LE(event.use_count(), 3);  // ours, and one per edge
}

struct OtherCase {
  const char* filed;  // the key event filed under 0x41
  const char* keys;   // what a key-down of 0x41 sends
};

// The "other" event sends 0x4f; the filed event's actions are between its tags.
const OtherCase kOtherCases[] = {
    {R"(<keyevent code="41"><sendkey code="31"/></keyevent>)", "31d 31u"},
    {R"(<keyevent code="41" dootherkey="true"><sendkey code="31"/></keyevent>)", "31d 31u 4fd 4fu"},
    {R"(<keyevent code="41"></keyevent>)", "4fd 4fu"},              // nothing handled
    {R"(<keyevent code="41" dootherkey="false"></keyevent>)", ""},  // blocks "other"
    {R"(<keyevent code="41" dootherkey="TRUE"><sendkey code="31"/></keyevent>)", "31d 31u 4fd 4fu"},
    {R"(<keyevent code="41" iskeyup="true"><sendkey code="31"/></keyevent>)", "4fd 4fu"},
    // Both filed events run, in document order, though the first reports handled.
    {R"(<keyevent code="41"><sendkey code="31"/></keyevent>
        <keyevent code="0x41"><sendkey code="32"/></keyevent>)",
     "31d 31u 32d 32u"},
    // Codes outside 1..255 leave an any-key event.
    {R"(<keyevent code="100"><sendkey code="31"/></keyevent>)", "31d 31u"},
    {R"(<keyevent code="0"><sendkey code="31"/></keyevent>)", "31d 31u"},
};

TEST_F(KeyTableTest, OtherEventsRunOnlyWhenNoFiledEventHandledTheKey) {
  for (const OtherCase& c : kOtherCases) {
    SCOPED_TRACE(c.filed);
    load(std::string(R"(<table id="normal">)") + c.filed +
         R"(<keyevent code="other" iskeyup="false"><sendkey code="4f"/></keyevent></table>)");
    EXPECT_EQ(key(0x41, Down), c.keys);
  }
}

TEST_F(KeyTableTest, KeyUpAttributeFoldsCaseAndAnythingElseMeansKeyDown) {
  load(R"(<table id="normal">
            <KEYEVENT CODE="41" IsKeyUp="TRUE"><sendkey code="31"/></KEYEVENT>
            <keyevent code="42" iskeyup="yes"><sendkey code="32"/></keyevent>
          </table>)");
  EXPECT_EQ(key(0x41, Down), "");
  EXPECT_EQ(key(0x41, Up), "31d 31u");
  EXPECT_EQ(key(0x42, Down), "32d 32u");
  EXPECT_EQ(key(0x42, Up), "");
}

TEST_F(KeyTableTest, GuideWordConsultsOtherOnlyForKeysWithNoEvent) {
  load(R"(<table id="normal">
            <keyevent code="41"><changetable idref="normal"/></keyevent>
            <keyevent code="42" iskeyup="true"><sendkey guideword="up"/></keyevent>
            <keyevent code="43"><sendkey/><sendkey guideword="second"/></keyevent>
            <keyevent code="other"><sendkey guideword="other"/></keyevent>
          </table>)");
  EXPECT_EQ(guide(0x41), "");       // filed event without guide word hides "other"
  EXPECT_EQ(guide(0x42), "other");  // only a key-up event: nothing filed for key-down
  EXPECT_EQ(holder->getCurrentGuideWord(0x42, Up), "up");
  EXPECT_EQ(guide(0x43), "second");
  EXPECT_EQ(guide(0x44), "other");
  EXPECT_EQ(guide(0x00), "");
}

TEST_F(KeyTableTest, NestedKeyEventFiltersOnItsCodeButNotItsKind) {
  load(R"(<table id="normal"><keyevent>
            <keyevent code="41" iskeyup="true"><sendkey code="31"/></keyevent>
            <keyevent code="other"><sendkey code="32"/></keyevent>
          </keyevent></table>)");
  EXPECT_EQ(key(0x41, Down), "31d 31u 32d 32u");
  EXPECT_EQ(key(0x42, Down), "32d 32u");
}

}  // namespace
}  // namespace Tsumiki::testing
