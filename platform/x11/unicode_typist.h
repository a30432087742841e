// Types characters that no key produces: binds spare keycodes to Unicode keysyms, presses and
// releases them with XTest, and restores them to nothing once typing has stopped.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Tsumiki {

class UnicodeTypist {
 public:
  // Remaps and keys go through `display`, which the caller keeps and uses only on the thread
  // that calls type(). Restoring runs on a thread of its own with a connection of its own to
  // `displayName`; without it the keycodes are restored only by the destructor.
  UnicodeTypist(Display* display, const std::string& displayName);
  // Restores every keycode still bound.
  ~UnicodeTypist();
  UnicodeTypist(const UnicodeTypist&) = delete;
  UnicodeTypist& operator=(const UnicodeTypist&) = delete;

  // The keycodes it may bind: spare ones of the current mapping. Keycodes it has bound and that
  // still carry its keysym stay in the pool.
  void setPool(const std::vector<KeyCode>& spare, const std::vector<KeySym>& currentKeysym);
  // Keycodes it has bound now, with their keysyms (for setPool after a remap by others).
  std::vector<std::pair<KeyCode, KeySym>> bindings() const;
  // True when keycodes first..first+count-1 all lie in the pool: the MappingNotify is its own.
  bool ownsRange(int first, int count) const;

  // Presses and releases each keysym in order; returns once all are sent. A keycode is never
  // rebound less than kSettle after it was pressed, since a client looks the keysym up only
  // when it reads the event. False (nothing typed) when there is no spare keycode.
  bool type(const std::vector<KeySym>& keysyms);

  static constexpr std::chrono::milliseconds kSettle{50};
  // A busy client may handle its key events late; restoring long after the last key keeps a
  // late reader from finding the keycode already bound to nothing.
  static constexpr std::chrono::milliseconds kRestoreAfter{1000};

 private:
  using Clock = std::chrono::steady_clock;
  struct Slot {
    KeyCode code = 0;
    KeySym bound = NoSymbol;
    Clock::time_point pressed{};
  };
  struct Tap {
    size_t slot;
    bool remap;
  };

  void commit(std::vector<Tap>& batch);
  static void remap(Display* display, std::vector<std::pair<KeyCode, KeySym>> changes);
  void restoreLoop();
  void restoreAll(Display* display);

  Display* display;
  Display* restoreDisplay = nullptr;
  mutable std::mutex mutex;
  std::condition_variable wake;
  std::vector<Slot> pool;
  Clock::time_point lastKey{};
  bool anyBound = false;
  bool restorerIdle = false;  // waiting for a key with nothing bound
  bool stopping = false;
  std::thread restorer;
};

}  // namespace Tsumiki
