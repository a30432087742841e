/*
 * Queues taken keys until they are forgotten or given back; giveBack() and late() record replayed
 * presses in `held`, which decides whether a later release is typed.
 */
#include "keywarden/pending_keys.h"

namespace Keywarden {

// Stops at the first newer serial, so keys must be added with rising serials.
void PendingKeys::forget(long upTo) {
  while (!keys.empty() && keys.front().serial <= upTo) keys.pop_front();
}

std::vector<Retyped> PendingKeys::giveBack(long from) {
  std::vector<Retyped> typed;
  for (const TakenKey& key : keys) {
    // With `from` 5, a press of serial 4 does not enter `held`, so its release at 5 finds nothing
    // to erase.
    if (key.serial < from) continue;
    if (!key.up) {
      held.insert({key.device, key.keycode});
      typed.push_back({key.keycode, false});
    } else if (held.erase({key.device, key.keycode})) {
      typed.push_back({key.keycode, true});
    }
  }
  keys.clear();
  return typed;
}

Retyped PendingKeys::late(const TakenKey& key) {
  if (key.up && !held.erase({key.device, key.keycode})) return {0, true};
  if (!key.up) held.insert({key.device, key.keycode});
  return {key.keycode, key.up};
}

bool PendingKeys::released(int device, int keycode) { return held.erase({device, keycode}) > 0; }

std::vector<int> PendingKeys::dropHeld() {
  std::vector<int> codes;
  for (const auto& key : held) codes.push_back(key.second);
  held.clear();
  return codes;
}

bool PendingKeys::holds(int keycode) const {
  for (const auto& key : held)
    if (key.second == keycode) return true;
  return false;
}

}  // namespace Keywarden
