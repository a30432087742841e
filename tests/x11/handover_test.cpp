// Each key message is decided once: handled by the program or given back by the guard.
#include "keywarden/handover.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace Keywarden {
namespace {

TEST(Handover, GivenBackKeysAreRefusedAndTheProgramGoesOnAfterThem) {
  Handover handover;
  EXPECT_TRUE(handover.take(1));
  EXPECT_TRUE(handover.take(2));
  EXPECT_FALSE(handover.take(2)) << "taken twice";
  EXPECT_EQ(handover.giveBack(5), 3) << "3 to 5 were not taken";
  EXPECT_FALSE(handover.programTookLast());
  for (long serial : {3, 4, 5}) EXPECT_FALSE(handover.take(serial)) << serial;
  handover.probe = 6;
  EXPECT_FALSE(handover.take(6)) << "a probe is no key";
  EXPECT_TRUE(handover.programTookLast()) << "but taking it shows the program answers";
  EXPECT_TRUE(handover.take(7));
  EXPECT_EQ(handover.giveBack(7), 8) << "nothing left to give back";
  EXPECT_TRUE(handover.programTookLast());
}

// The program takes keys while the guard gives back at some moment: every serial is decided
// by exactly one side.
TEST(Handover, RaceDecidesEachSerialOnce) {
  for (int round = 0; round < 200; ++round) {
    Handover handover;
    constexpr long kSent = 2000;
    std::vector<char> taken(kSent + 1, 0);
    std::thread program([&] {
      for (long serial = 1; serial <= kSent; ++serial) taken[serial] = handover.take(serial);
    });
    long from = handover.giveBack(kSent / 2 + round);
    program.join();
    for (long serial = 1; serial <= kSent; ++serial) {
      bool givenBack = serial >= from && serial <= kSent / 2 + round;
      ASSERT_NE(static_cast<bool>(taken[serial]), givenBack) << "serial " << serial;
    }
  }
}

}  // namespace
}  // namespace Keywarden
