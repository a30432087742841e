#include "engine_fixture.h"

#include "items/use_table.h"

namespace Tsumiki::testing {
namespace {

using TableSwitchingTest = EngineTest;

TEST_F(TableSwitchingTest, ChangeTableShiftsTheHistoryEvenToTheCurrentTable) {
  load(R"(<table id="normal"/><table id="t"/>)");
  holder->changeTable("t");
  holder->changeTable("t");
  EXPECT_EQ(holder->getSecondPreviousTableId(), "normal");
  holder->changeTable("missing");  // nothing changes
  EXPECT_EQ(holder->getCurrentTableId(), "t");
  EXPECT_EQ(holder->getSecondPreviousTableId(), "normal");
  holder->changeTable("normal");
  EXPECT_EQ(holder->getSecondPreviousTableId(), "t");
}

TEST_F(TableSwitchingTest, KeyUpIsLookedUpInTheTableTheKeyDownSwitchedTo) {
  // The rest of the switching event still runs in the old table.
  load(R"(<table id="normal"><keyevent code="41">
            <changetable idref="later"/><sendkey code="31"/></keyevent></table>
          <table id="later"><keyevent code="41" iskeyup="true"><sendkey code="32"/></keyevent>
          </table>)");
  EXPECT_EQ(key(0x41, Down), "31d 31u");
  EXPECT_EQ(holder->getCurrentTableId(), "later");
  EXPECT_EQ(key(0x41, Up), "32d 32u");
}

TEST_F(TableSwitchingTest, UseTableRunsTheOtherTableForThisKeyOnly) {
  load(R"(<table id="normal">
            <keyevent code="41"><usetable idref="t"/></keyevent>
            <keyevent code="42"><usetable idref="missing"/></keyevent>
            <keyevent code="other"><sendkey code="4f"/></keyevent></table>
          <table id="t">
            <keyevent code="42"><sendkey code="32"/></keyevent>
            <keyevent code="other"><sendkey code="31" guideword="from t"/></keyevent></table>)");
  // t has nothing for 0x41: its "other" runs, and t answers handled.
  EXPECT_EQ(key(0x41, Down), "31d 31u");
  EXPECT_EQ(holder->getCurrentTableId(), "normal");
  EXPECT_EQ(guide(0x41), "from t");
  // An unknown table answers not handled, so the current table's "other" runs.
  EXPECT_EQ(key(0x42, Down), "4fd 4fu");
  EXPECT_EQ(guide(0x42), "");
}

TEST_F(TableSwitchingTest, TablesUsingEachOtherStopAtTheDepthLimit) {
  // a uses b and b uses a: without a limit this would never end.
  load(R"(<table id="normal"><keyevent code="41"><usetable idref="b"/></keyevent></table>
          <table id="b"><keyevent code="41"><usetable idref="normal"/>
            <sendkey code="31" guideword="b"/></keyevent></table>)");
  // Every b level that runs sends once; the 17th usetable is refused.
  std::string expected;
  for (int level = 0; level < (TUseTable::kMaxDepth + 1) / 2; ++level) {
    expected += expected.empty() ? "31d 31u" : " 31d 31u";
  }
  EXPECT_EQ(key(0x41, Down), expected);
  EXPECT_EQ(guide(0x41), "b");
}

TEST_F(TableSwitchingTest, SelfUseWithManyBranchesEndsQuickly) {
  // Four uses per level would be 4^16 runs: the run budget cuts them off.
  load(R"(<table id="normal"><keyevent code="41">
            <usetable idref="normal"/><usetable idref="normal"/>
            <usetable idref="normal"/><usetable idref="normal"/></keyevent></table>)");
  EXPECT_TRUE(holder->handleKey(0x41, Down));
  EXPECT_EQ(guide(0x41), "");
  // The budget is per key event: the next key works the same.
  EXPECT_TRUE(holder->handleKey(0x41, Down));
}

TEST_F(TableSwitchingTest, RunBudgetCoversTheWholeKeyEvent) {
  // 32 self-uses in one any-key event: each table run sends 31 once, so the sends count the
  // runs. The budget is for the key event, not for each of its 32 outermost usetables.
  std::string uses;
  for (int i = 0; i < 32; ++i) uses += R"(<usetable idref="normal"/>)";
  load(R"(<table id="normal"><keyevent iskeyup="false">)" + uses +
       R"(<sendkey code="31"/></keyevent></table>)");
  auto runs = [this] {
    std::size_t downs = 0;
    for (const DesktopEffect& effect : desktop.effects()) downs += !effect.up;
    desktop.clear();
    return downs;
  };
  holder->handleKey(0x41, Down);
  const std::size_t first = runs();
  EXPECT_GT(first, std::size_t(TUseTable::kMaxDepth));  // the nesting went all the way down
  EXPECT_LE(first, 1u + TUseTable::kMaxNestedRuns);
  holder->handleKey(0x41, Down);
  EXPECT_EQ(runs(), first);
  // Called from outside a key event, a table run gets a budget of its own.
  EXPECT_TRUE(holder->useTable("normal", 0x41, Down));
  EXPECT_EQ(runs(), first);
}

}  // namespace
}  // namespace Tsumiki::testing
