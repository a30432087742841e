// Who handles each key: the program, or — when it stopped answering or died — the guard, which
// gives the key back to the applications. Both processes map one Handover; each key message's
// serial number is decided exactly once, by whichever side gets there first, so no key is
// lost and none is typed twice when a stalled program wakes.
#pragma once

#include <atomic>

namespace Keywarden {

struct Handover {
  // The highest serial decided. Without kGivenBack: the program took every key up to it.
  // With it: the guard gave back every key after the program's last one, up to it.
  std::atomic<long> decided{0};
  // The serial of the guard's last probe: a message that carries no key, sent after a
  // give-back so that the program's taking it shows it answers again.
  std::atomic<long> probe{0};
  // The last serial the guard sent: the next guard of the process goes on after it, so no
  // message of an old guard still queued shares a serial with a new one.
  std::atomic<long> sent{0};

  static constexpr long kGivenBack = 1L << 62;

  // The program's side, before handling message `serial`: true when it is the program's to
  // handle; false for a key given back, a probe, or a serial decided already.
  bool take(long serial);
  // The guard's side: every key up to `lastSent` not taken by the program is given back.
  // Returns the first serial given back (lastSent + 1 when none is).
  long giveBack(long lastSent);
  // The highest serial decided, by either side.
  long decidedUpTo() const { return decided.load() & ~kGivenBack; }
  // The program has taken a message since the last give-back.
  bool programTookLast() const { return !(decided.load() & kGivenBack); }
};

// The program's question on the control socket, which a guard that runs answers in kind.
constexpr char kPing = 'p';

static_assert(std::atomic<long>::is_always_lock_free, "the handover is shared between processes");

}  // namespace Keywarden
