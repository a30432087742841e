// Decides when the hooked window counts as stuck: a key message it has not acknowledged for
// kPatience, with no acknowledgement coming in meanwhile. Plain logic; not thread-safe.
#pragma once

#include <chrono>

namespace Keywarden {

class Watchdog {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kPatience{2000};

  // A message with serial number `serial` was sent at `now`.
  void sent(long serial, Clock::time_point now);
  // The window has acknowledged up to `serial` (as read at `now`).
  void acknowledged(long serial, Clock::time_point now);
  // Stuck: a message waits and the window has answered nothing for kPatience.
  bool stuck(Clock::time_point now) const;
  // Every message sent has been acknowledged.
  bool caughtUp() const { return lastAcknowledged >= lastSent; }

 private:
  long lastSent = 0;
  long lastAcknowledged = 0;
  Clock::time_point waitingSince{};
};

}  // namespace Keywarden
