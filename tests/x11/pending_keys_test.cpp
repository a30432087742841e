// Which keys the guard types again when it gives them back, and which stay held.
#include "keywarden/pending_keys.h"

#include <gtest/gtest.h>

namespace Keywarden {

void PrintTo(const Retyped& key, std::ostream* out) {
  *out << key.keycode << (key.up ? " up" : " down");
}

namespace {

TEST(PendingKeys, GivesBackInOrderWhatTheProgramDidNotTake) {
  PendingKeys keys;
  // Shift held from before; b typed; c pressed and still down; a release of a key the
  // program took the press of.
  keys.add({1, 9, 50, false});  // Shift down: taken by the program
  keys.add({2, 9, 56, false});  // b
  keys.add({3, 9, 56, true});
  keys.add({4, 9, 50, true});   // Shift up: its press was the program's
  keys.add({5, 9, 54, false});  // c down, still held
  keys.add({6, 9, 54, false});  // c repeats
  keys.forget(1);
  std::vector<Retyped> expected{{56, false}, {56, true}, {54, false}, {54, false}};
  EXPECT_EQ(keys.giveBack(2), expected);
  EXPECT_TRUE(keys.holds(54));
  EXPECT_FALSE(keys.released(9, 56)) << "b is up already";
  EXPECT_FALSE(keys.released(10, 54)) << "the same key of another keyboard";
  EXPECT_TRUE(keys.released(9, 54));
  EXPECT_FALSE(keys.holds(54));
  EXPECT_TRUE(keys.giveBack(1).empty()) << "given back once only";
}

TEST(PendingKeys, LateKeysAndWhatIsHeldAtTheEnd) {
  PendingKeys keys;
  keys.add({1, 9, 38, false});
  EXPECT_EQ(keys.giveBack(1), (std::vector<Retyped>{{38, false}}));
  EXPECT_EQ(keys.late({0, 9, 38, true}), (Retyped{38, true})) << "its press was typed again";
  EXPECT_EQ(keys.late({0, 9, 39, true}).keycode, 0) << "a release whose press the program had";
  EXPECT_EQ(keys.late({0, 9, 40, false}), (Retyped{40, false}));
  EXPECT_EQ(keys.dropHeld(), std::vector<int>{40});
  EXPECT_TRUE(keys.dropHeld().empty());
}

}  // namespace
}  // namespace Keywarden
