// The installed hook: its X connection, its grabs and the thread that reads the grabbed keys
// and posts them to the window.
#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <utility>

#include "keywarden/watchdog.h"
#include "platform/x11/keymap.h"

namespace Keywarden {

class Hook {
 public:
  // Opens $DISPLAY, checks `target`, grabs every keyboard but the core XTEST one and starts the
  // thread. Nothing (and no grab left) when any of that fails, with a one-line reason.
  static std::unique_ptr<Hook> install(Window target, std::string& reason);
  // Stops the thread, releases every grab and closes the connection.
  ~Hook();
  Hook(const Hook&) = delete;
  Hook& operator=(const Hook&) = delete;

  Atom message() const { return keyMessage; }

  // Serial numbers the window has acknowledged; written from any thread.
  static std::atomic<long> acknowledged;

 private:
  Hook() = default;
  void run();
  // Grabs the keyboards not grabbed yet; false when one is grabbed by another client. A
  // keyboard with a key down is left alone until its keys are all up (`waiting`): grabbed
  // now, the key's press would have gone to the application and its release to us.
  bool grabAll();
  bool hasKeyDown(int device);
  void ungrabAll();
  // Reports the keys we reported pressed as released (their real release will not come to
  // us), then lets go of every keyboard.
  void letGo();
  void reportReleased(int device);
  int findExcludedKeyboard();
  void handleInput(XGenericEventCookie& cookie);
  void handleMapping(int first, int count);
  void post(int vk, bool up);
  void checkWatchdog();

  Display* display = nullptr;
  Window target = None;
  Atom keyMessage = None;
  int inputOpcode = 0;
  int xkbEventBase = -1;
  int excluded = 0;  // the core master's XTEST keyboard
  std::set<int> grabbed;
  bool waiting = false;  // a keyboard is left ungrabbed until its keys are up
  std::map<std::pair<int, int>, int> reportedDown;  // (device, keycode) -> VK reported pressed
  bool released = false;                            // grabs let go because the window is stuck
  bool targetGone = false;                          // the window was destroyed
  Tsumiki::Keymap keymap;
  std::set<int> spare;  // keycodes that were spare at the last full load
  long serial = 0;
  Watchdog watchdog;
  int wakeFd[2] = {-1, -1};
  std::thread thread;
};

}  // namespace Keywarden
