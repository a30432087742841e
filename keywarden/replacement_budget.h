// How often a keyboard guard that ended is replaced: kPerMinute in any minute. A guard that
// keeps ending must not have the program start guards without end, but the budget refills:
// a minute after the replacements it spent, as many more are allowed. Plain logic; not
// thread-safe.
#pragma once

#include <chrono>
#include <deque>

namespace Keywarden {

class ReplacementBudget {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kPerMinute = 3;
  static constexpr std::chrono::seconds kPeriod{60};

  // Spends one replacement at `now`: false (and nothing spent) when none is left.
  bool take(Clock::time_point now);
  // When the next replacement is allowed: `now` when one is left.
  Clock::time_point nextAt(Clock::time_point now) const;

 private:
  void forget(Clock::time_point now) const;
  mutable std::deque<Clock::time_point> spent;
};

}  // namespace Keywarden
