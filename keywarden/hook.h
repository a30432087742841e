// The installed hook: its X connection, its grabs and the thread that reads the grabbed keys
// and posts them to the window.
#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>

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
  // Grabs the keyboards not grabbed yet; false when one is grabbed by another client.
  bool grabAll();
  void ungrabAll();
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
  bool released = false;    // grabs let go because the window is stuck
  bool targetGone = false;  // the window was destroyed
  Tsumiki::Keymap keymap;
  std::set<int> spare;  // keycodes that were spare at the last full load
  long serial = 0;
  Watchdog watchdog;
  int wakeFd[2] = {-1, -1};
  std::thread thread;
};

}  // namespace Keywarden
