/*
 * These tests load small table configurations and drive the holder directly, checking which table
 * starts, what a key event records, when held keys go up and how status numbers grow the stored
 * values. The holder is null until load has run, so each test loads first. Every read of the
 * transcript also clears it, so an expectation covers only the keystrokes since the previous read.
 */
#include "engine_fixture.h"

namespace Tsumiki::testing {
namespace {

using HolderTest = EngineTest;

// Tables that answer every key with a guide word naming themselves.
std::string namedTable(const std::string& id, const std::string& word) {
  // With neither a code nor a key-up attribute, the event runs on both edges of each key the table
  // accepts. The transcript "20d 20u" therefore counts table runs, while the guide word tells
  // which table answered.
  return "<table id=\"" + id + "\"><keyevent><sendkey code=\"20\" guideword=\"" + word +
         "\"/></keyevent></table>";
}

TEST_F(HolderTest, StartTableIsTheLastNormalOrCapitalNormal) {
  // "NORMAL" comes last in the document yet is passed over, so the start id is not matched by
  // folding case.
  load(namedTable("Normal", "first") + namedTable("normal", "second") +
       namedTable("NORMAL", "third"));
  EXPECT_EQ(holder->getCurrentTableId(), "normal");
  EXPECT_EQ(guide(0x41), "second");
}

TEST_F(HolderTest, RepeatedIdReachesTheFirstTableButTheLastNormalStarts) {
  load(namedTable("normal", "first") + namedTable("normal", "second") + namedTable("x", "x"));
  EXPECT_EQ(guide(0x41), "second");  // the later start table is kept alive though unreachable
  holder->changeTable("x");
  holder->changeTable("normal");
  EXPECT_EQ(guide(0x41), "first");
  EXPECT_EQ(holder->getTableGuideWord("normal", 0x41, Down), "first");
}

TEST_F(HolderTest, RejectsCodesOutsideAByte) {
  load(namedTable("normal", "n"));
  // A valid event goes first so that the record holds known values, which the refused codes must
  // leave untouched.
  holder->handleKey(0x41, Up);
  EXPECT_FALSE(holder->handleKey(300, Down));
  EXPECT_FALSE(holder->handleKey(-1, Down));
  EXPECT_EQ(holder->getCurrentKeyCode(), 0x41);
  EXPECT_EQ(holder->getCurrentKeyKind(), Up);
  EXPECT_EQ(holder->getCurrentGuideWord(256, Down), "");
  EXPECT_FALSE(holder->useTable("normal", 256, Down));
  EXPECT_EQ(sent(), "20d 20u");  // only the event with code 0x41 ran

  // Code 0 is recorded, but the table refuses it.
  EXPECT_FALSE(holder->handleKey(0, Down));
  EXPECT_EQ(holder->getCurrentKeyCode(), 0);
  EXPECT_EQ(sent(), "");
}

TEST_F(HolderTest, HeldKeyIsReleasedOnceForAllItsTriggers) {
  load(namedTable("normal", "n"));
  holder->holdKey(0x41, 0x10);
  holder->holdKey(0x42, 0x10);
  holder->holdKey(0x41, 0x11);
  holder->holdKey(300, 0x12);             // ignored
  EXPECT_EQ(key(0x41, Down), "20d 20u");  // a key-down never releases
  // Releases come before the table's own keystrokes. Letting 0x10 up for trigger 0x41 also drops
  // the claim of 0x42, so the next line sees no second 10u.
  EXPECT_EQ(key(0x41, Up), "10u 11u 20d 20u");
  EXPECT_EQ(key(0x42, Up), "20d 20u");
}

TEST_F(HolderTest, WithoutStartTableKeysAreRecordedAndHeldKeysReleased) {
  load(namedTable("other", "o"));
  holder->holdKey(0x41, 0x10);
  // Both includes a key-up, which is enough to release 0x10 even though no table handles the key.
  EXPECT_FALSE(holder->handleKey(0x41, Both));
  EXPECT_EQ(holder->getCurrentKeyCode(), 0x41);
  EXPECT_EQ(sent(), "10u");
  EXPECT_EQ(guide(0x41), "");
  EXPECT_EQ(holder->getCurrentTableId(), "");
  EXPECT_EQ(holder->getSecondPreviousTableId(), "");
}

TEST_F(HolderTest, ReadingAStatusGrowsTheValues) {
  load("");
  // Reading index 5 creates slots 0 to 5, hence a count of 6.
  EXPECT_FALSE(holder->getStatus(5));
  EXPECT_EQ(holder->statusCount(), 6u);
  holder->setStatus(7, true);
  EXPECT_EQ(holder->statusCount(), 8u);
  EXPECT_TRUE(holder->getStatus(7));
  // Beyond the limit nothing grows, so a stray number cannot eat the memory.
  holder->setStatus(THolder::kMaxStatusIndex + 1, true);
  EXPECT_FALSE(holder->getStatus(4000000000u));
  EXPECT_EQ(holder->statusCount(), 8u);
}

TEST_F(HolderTest, ActionsDirectlyUnderConfigurationAreDropped) {
  load("<keyevent code=\"41\"><sendkey/></keyevent><sendkey/>" + namedTable("normal", "n"));
  EXPECT_EQ(key(0x41, Down), "20d 20u");
}

}  // namespace
}  // namespace Tsumiki::testing
