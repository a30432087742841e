// How many guards that ended are replaced, and when more are.
#include "keywarden/replacement_budget.h"

#include <gtest/gtest.h>

namespace Keywarden {
namespace {

using namespace std::chrono_literals;

TEST(ReplacementBudget, ThreeAMinuteAndAMinuteLaterThreeMore) {
  ReplacementBudget budget;
  auto t0 = ReplacementBudget::Clock::time_point{} + 1h;
  EXPECT_TRUE(budget.take(t0));
  EXPECT_TRUE(budget.take(t0 + 1500ms));
  EXPECT_TRUE(budget.take(t0 + 3s));
  EXPECT_FALSE(budget.take(t0 + 4500ms)) << "a fourth within the minute";
  EXPECT_EQ(budget.nextAt(t0 + 4500ms), t0 + 60s) << "the first one spent comes back first";
  EXPECT_FALSE(budget.take(t0 + 59s));
  // A take exactly 60 s old no longer counts, so the one at t0 frees its place here, not just
  // after.
  EXPECT_TRUE(budget.take(t0 + 60s));
  // The minute now holds the takes at 1.5 s, 3 s and 60 s; the oldest leaves at 61.5 s.
  EXPECT_EQ(budget.nextAt(t0 + 60s), t0 + 61500ms);
  EXPECT_TRUE(budget.take(t0 + 62s));
  EXPECT_TRUE(budget.take(t0 + 63s));
  // The takes at 60 s, 62 s and 63 s fill the minute.
  EXPECT_FALSE(budget.take(t0 + 63s));
  EXPECT_EQ(budget.nextAt(t0 + 10min), t0 + 10min) << "refilled whole after a quiet time";
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(budget.take(t0 + 10min));
}

}  // namespace
}  // namespace Keywarden
