// When Keywarden gives the keyboards up, and when it takes them back.
#include "keywarden/watchdog.h"

#include <gtest/gtest.h>

namespace Keywarden {
namespace {

using namespace std::chrono_literals;

TEST(Watchdog, StuckOnlyAfterPatienceWithoutAnyAnswer) {
  Watchdog dog;
  auto t0 = Watchdog::Clock::time_point{} + 1h;
  EXPECT_FALSE(dog.stuck(t0 + 1h)) << "nothing sent, nothing to wait for";
  dog.sent(1, t0);
  EXPECT_FALSE(dog.stuck(t0 + 1999ms));
  EXPECT_TRUE(dog.stuck(t0 + 2s));
  dog.acknowledged(1, t0 + 3s);
  EXPECT_TRUE(dog.caughtUp());
  EXPECT_FALSE(dog.stuck(t0 + 10s));
}

TEST(Watchdog, SlowButAnsweringWindowIsNotStuck) {
  Watchdog dog;
  auto t0 = Watchdog::Clock::time_point{} + 1h;
  dog.sent(1, t0);
  dog.sent(2, t0 + 100ms);
  dog.sent(3, t0 + 200ms);
  dog.acknowledged(1, t0 + 1500ms);  // still behind, but progressing
  EXPECT_FALSE(dog.stuck(t0 + 3s));
  EXPECT_TRUE(dog.stuck(t0 + 3500ms));
  dog.acknowledged(1, t0 + 4s);  // a repeated old acknowledgement is no answer
  EXPECT_TRUE(dog.stuck(t0 + 4s));
  EXPECT_FALSE(dog.caughtUp());
}

TEST(Watchdog, WaitStartsAtFirstMessageAfterCatchingUp) {
  Watchdog dog;
  auto t0 = Watchdog::Clock::time_point{} + 1h;
  dog.sent(1, t0);
  dog.acknowledged(1, t0 + 10ms);
  dog.sent(2, t0 + 10s);
  EXPECT_FALSE(dog.stuck(t0 + 11s)) << "the idle time before message 2 does not count";
  EXPECT_TRUE(dog.stuck(t0 + 12s));
}

}  // namespace
}  // namespace Keywarden
