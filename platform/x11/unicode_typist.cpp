#include "platform/x11/unicode_typist.h"

#include <X11/extensions/XTest.h>

#include <algorithm>

namespace Tsumiki {

UnicodeTypist::UnicodeTypist(Display* display, const std::string& displayName) : display(display) {
  restoreDisplay = XOpenDisplay(displayName.c_str());
  if (restoreDisplay) restorer = std::thread([this] { restoreLoop(); });
}

UnicodeTypist::~UnicodeTypist() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  wake.notify_all();
  if (restorer.joinable()) restorer.join();
  if (restoreDisplay) XCloseDisplay(restoreDisplay);
  std::lock_guard<std::mutex> lock(mutex);
  restoreAll(display);
}

void UnicodeTypist::setPool(const std::vector<KeyCode>& spare,
                            const std::vector<KeySym>& currentKeysym) {
  std::lock_guard<std::mutex> lock(mutex);
  std::vector<Slot> next;
  for (const Slot& slot : pool) {
    if (slot.bound != NoSymbol && currentKeysym[slot.code] == slot.bound) next.push_back(slot);
  }
  for (KeyCode code : spare) {
    // A keycode pressed a moment ago keeps its time: a client may still have to look it up.
    auto old =
        std::find_if(pool.begin(), pool.end(), [&](const Slot& s) { return s.code == code; });
    next.push_back(Slot{code, NoSymbol, old != pool.end() ? old->pressed : Clock::time_point{}});
  }
  std::sort(next.begin(), next.end(), [](const Slot& a, const Slot& b) { return a.code < b.code; });
  pool = std::move(next);
}

std::vector<std::pair<KeyCode, KeySym>> UnicodeTypist::bindings() const {
  std::lock_guard<std::mutex> lock(mutex);
  std::vector<std::pair<KeyCode, KeySym>> bound;
  for (const Slot& slot : pool) {
    if (slot.bound != NoSymbol) bound.emplace_back(slot.code, slot.bound);
  }
  return bound;
}

bool UnicodeTypist::ownsRange(int first, int count) const {
  std::lock_guard<std::mutex> lock(mutex);
  for (int code = first; code < first + count; ++code) {
    auto it = std::find_if(pool.begin(), pool.end(), [&](const Slot& s) { return s.code == code; });
    if (it == pool.end()) return false;
  }
  return count > 0;
}

bool UnicodeTypist::type(const std::vector<KeySym>& keysyms) {
  std::unique_lock<std::mutex> lock(mutex);
  if (pool.empty()) return keysyms.empty();
  std::vector<Tap> batch;
  std::vector<bool> inBatch(pool.size());
  for (KeySym keysym : keysyms) {
    size_t chosen = pool.size();
    for (size_t i = 0; i < pool.size() && chosen == pool.size(); ++i) {
      if (pool[i].bound == keysym) chosen = i;
    }
    if (chosen < pool.size()) {
      batch.push_back({chosen, false});
      inBatch[chosen] = true;
      continue;
    }
    // Least recently pressed slot that this batch does not use yet.
    for (size_t i = 0; i < pool.size(); ++i) {
      if (inBatch[i]) continue;
      if (chosen == pool.size() || pool[i].pressed < pool[chosen].pressed) chosen = i;
    }
    if (chosen == pool.size()) {  // every slot is in this batch: send it, start another
      commit(batch);
      inBatch.assign(pool.size(), false);
      for (size_t i = 0; i < pool.size(); ++i) {
        if (chosen == pool.size() || pool[i].pressed < pool[chosen].pressed) chosen = i;
      }
    }
    Clock::time_point settled = pool[chosen].pressed + kSettle;
    if (settled > Clock::now()) {
      commit(batch);
      inBatch.assign(pool.size(), false);
      lock.unlock();
      std::this_thread::sleep_until(settled);
      lock.lock();
    }
    pool[chosen].bound = keysym;
    batch.push_back({chosen, true});
    inBatch[chosen] = true;
  }
  commit(batch);  // flushed: the restorer waits far longer than the server takes to read it
  // One that waits for a time looks at the last key again when it wakes by itself.
  const bool wakeRestorer = restorerIdle;
  lock.unlock();
  if (wakeRestorer) wake.notify_all();
  return true;
}

void UnicodeTypist::commit(std::vector<Tap>& batch) {
  if (batch.empty()) return;
  std::vector<std::pair<KeyCode, KeySym>> changes;
  for (const Tap& tap : batch) {
    if (tap.remap) changes.emplace_back(pool[tap.slot].code, pool[tap.slot].bound);
  }
  remap(display, changes);
  for (const Tap& tap : batch) {
    XTestFakeKeyEvent(display, pool[tap.slot].code, True, CurrentTime);
    XTestFakeKeyEvent(display, pool[tap.slot].code, False, CurrentTime);
  }
  XFlush(display);
  Clock::time_point now = Clock::now();
  for (const Tap& tap : batch) pool[tap.slot].pressed = now;
  // Per batch, not per text: while a long text waits for keycodes to settle, the restorer
  // must not unbind the keys the batches before have just pressed.
  lastKey = now;
  anyBound = true;
  batch.clear();
}

void UnicodeTypist::remap(Display* display, std::vector<std::pair<KeyCode, KeySym>> changes) {
  // One request per run of adjacent keycodes: each request makes every client re-read the map.
  std::sort(changes.begin(), changes.end());
  for (size_t begin = 0; begin < changes.size();) {
    size_t end = begin + 1;
    while (end < changes.size() && changes[end].first == changes[end - 1].first + 1) ++end;
    std::vector<KeySym> syms;
    for (size_t i = begin; i < end; ++i) syms.push_back(changes[i].second);
    XChangeKeyboardMapping(display, changes[begin].first, 1, syms.data(),
                           static_cast<int>(syms.size()));
    begin = end;
  }
}

void UnicodeTypist::restoreAll(Display* target) {
  std::vector<std::pair<KeyCode, KeySym>> changes;
  for (Slot& slot : pool) {
    if (slot.bound == NoSymbol) continue;
    slot.bound = NoSymbol;
    changes.emplace_back(slot.code, NoSymbol);
  }
  anyBound = false;
  if (changes.empty()) return;
  remap(target, changes);
  XSync(target, False);
}

void UnicodeTypist::restoreLoop() {
  std::unique_lock<std::mutex> lock(mutex);
  while (!stopping) {
    if (!anyBound) {
      restorerIdle = true;
      wake.wait(lock);
      restorerIdle = false;
      continue;
    }
    Clock::time_point due = lastKey + kRestoreAfter;
    if (Clock::now() < due) {
      wake.wait_until(lock, due);
      continue;
    }
    restoreAll(restoreDisplay);
  }
}

}  // namespace Tsumiki
