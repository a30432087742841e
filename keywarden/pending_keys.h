// The guard's record of keys it took from the keyboards and sent to the program, until the
// program takes them; and, once they are given back, which of them are typed again and which
// replayed presses are still held. Plain logic; not thread-safe.
#pragma once

#include <deque>
#include <set>
#include <utility>
#include <vector>

namespace Keywarden {

struct TakenKey {
  long serial;
  int device;  // the slave keyboard it came from
  int keycode;
  bool up;
};

struct Retyped {
  int keycode;
  bool up;
  bool operator==(const Retyped& other) const { return keycode == other.keycode && up == other.up; }
};

class PendingKeys {
 public:
  void add(const TakenKey& key) { keys.push_back(key); }
  // The program has taken (or the guard has given back) every serial up to `upTo`.
  void forget(long upTo);
  // The keys from serial `from` on, in the order typed, as they are to be typed again: every
  // press (a repeat too), and the releases of keys pressed again here. A release whose press
  // the program took is left out: the program hears of it (and the application saw no
  // press). Forgets them.
  std::vector<Retyped> giveBack(long from);
  // A key taken after the give-back, from a grab that was on its way out, to be typed again at
  // once; keycode 0 when it is nothing to type (a release whose press the program had).
  Retyped late(const TakenKey& key);
  // The physical key (device, keycode) came up: true when its press was typed again and is
  // still held (the caller types the release).
  bool released(int device, int keycode);
  // Keycodes pressed again and still held; empties the record.
  std::vector<int> dropHeld();
  bool holds(int keycode) const;

 private:
  std::deque<TakenKey> keys;
  std::set<std::pair<int, int>> held;  // (device, keycode) typed down again, not yet up
};

}  // namespace Keywarden
