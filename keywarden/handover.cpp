#include "keywarden/handover.h"

namespace Keywarden {

bool Handover::take(long serial) {
  long seen = decided.load();
  for (;;) {
    if (serial <= (seen & ~kGivenBack)) return false;  // given back, or taken before
    if (decided.compare_exchange_weak(seen, serial)) return serial != probe.load();
  }
}

long Handover::giveBack(long lastSent) {
  long seen = decided.load();
  for (;;) {
    long upTo = seen & ~kGivenBack;
    if (upTo >= lastSent) return lastSent + 1;
    if (decided.compare_exchange_weak(seen, lastSent | kGivenBack)) return upTo + 1;
  }
}

}  // namespace Keywarden
