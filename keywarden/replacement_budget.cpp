/*
 * Keeps the times of recent replacements and limits them over a sliding period, dropping expired
 * times on each call.
 */
#include "keywarden/replacement_budget.h"

namespace Keywarden {

void ReplacementBudget::forget(Clock::time_point now) const {
  while (!spent.empty() && now - spent.front() >= kPeriod) spent.pop_front();
}

bool ReplacementBudget::take(Clock::time_point now) {
  forget(now);
  if (spent.size() >= kPerMinute) return false;
  spent.push_back(now);
  return true;
}

ReplacementBudget::Clock::time_point ReplacementBudget::nextAt(Clock::time_point now) const {
  forget(now);
  if (spent.size() < kPerMinute) return now;
  // Spent at 0, 10 and 20 s: asked at 30 s, the answer is 60 s.
  return spent[spent.size() - kPerMinute] + kPeriod;
}

}  // namespace Keywarden
