// Key → field latency through fcitx5: the time from the test keyboard sending a key down to
// the receiving field reporting its changed text (both CLOCK_MONOTONIC), over many rounds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/fcitx5/harness/desktop.h"

namespace Tsumiki::Fcitx5Bench {

struct LatencyFigures {
  std::vector<double> ms;  // one a round that changed the field in time
  int lost = 0;            // rounds whose change never came
  double median() const;
  double p99() const;
};

// Runs `rounds` rounds on `field`. A round sends its keys and returns the time of the key
// whose effect is measured; the text must then change within a second. A round with earlier
// keys (a reading before the committing key) waits for their effect and settle()s before the
// measured key. The field is emptied now and then so its text stays short.
using Round = std::function<std::int64_t(Fcitx5Testing::TestKeyboard&)>;
LatencyFigures measure(Fcitx5Testing::Fcitx5Desktop& desktop, Fcitx5Testing::Field& field,
                       int rounds, const Round& round);

// Waits longer than a frame of the toolkit's clock, so that the field has drawn what the keys
// before the measured one changed (a reading in the preedit), as it has between a person's
// keys; a key sent at once would wait behind that drawing and their round trips.
void settle();

// One round of a pass-through letter: tap `key`.
Round tapRound(const std::string& key);

// "LABEL  median X ms  p99 Y ms  (N rounds[, L lost])" on stdout.
void print(const std::string& label, const LatencyFigures& figures);

}  // namespace Tsumiki::Fcitx5Bench
