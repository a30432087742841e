#include "keywarden/watchdog.h"

namespace Keywarden {

void Watchdog::sent(long serial, Clock::time_point now) {
  if (caughtUp()) waitingSince = now;
  lastSent = serial;
}

void Watchdog::acknowledged(long serial, Clock::time_point now) {
  if (serial <= lastAcknowledged) return;
  lastAcknowledged = serial;
  waitingSince = now;  // the window answers: it is slow, not stuck
}

bool Watchdog::stuck(Clock::time_point now) const {
  return !caughtUp() && now - waitingSince >= kPatience;
}

}  // namespace Keywarden
