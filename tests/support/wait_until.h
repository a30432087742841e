// Every wait of a test has a deadline: a condition polled until it holds or the time is up.
// Header-only: no library to link.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace Tsumiki::Testing {

using namespace std::chrono_literals;

// Asks `condition` every `every` until it holds or `timeout` has passed; true when it held. It
// is asked once more at the deadline, so a condition that became true during the last pause
// still counts.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = 5s,
                      std::chrono::milliseconds every = 1ms) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const bool late = std::chrono::steady_clock::now() >= deadline;
    if (condition()) return true;
    if (late) return false;
    std::this_thread::sleep_for(every);
  }
}

}  // namespace Tsumiki::Testing
