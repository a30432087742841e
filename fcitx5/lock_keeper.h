// A lock key the engine swallows must leave the lock as it was. The X server toggles Caps
// Lock on the key's press, before fcitx5 hears of the key; this puts the Lock modifier back
// through fcitx5's own connection to that display (XKB LatchLockState).
//
// A Wayland compositor offers an input method no such request, and Xwayland takes the
// compositor's lock again at every change of its modifiers: there the lock stays as the
// compositor set it, on while a swallowed Caps Lock has the engine in its other mode. What can
// be kept there is the mode and the lock together: a lock the keys seen so far do not explain
// was changed by a lock key the addon never saw (pressed while no window it serves had the
// keyboard, or while fcitx5 was not running), and the engine is given that key late.
#pragma once

#include <fcitx-utils/handlertable.h>
#include <fcitx/addonmanager.h>
#include <fcitx/event.h>
#include <wayland_public.h>
#include <xcb_public.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace Tsumiki {

class LockKeeper {
 public:
  // Uses fcitx5's xcb and wayland modules when they are loaded.
  explicit LockKeeper(fcitx::AddonManager& addons);

  // Before the engine sees `event`: true when a lock key went by unseen since the keys before
  // (only where the compositor keeps the lock). The caller gives the engine a tap of Caps Lock
  // first; the lock as it is now then counts as seen.
  bool missedLockKey(const fcitx::KeyEvent& event);

  // After the engine has seen `event`; `swallowed` when the key does not go on to fcitx5.
  void afterKey(const fcitx::KeyEvent& event, bool swallowed);

 private:
  // The X server of the input context's display when the lock can be put back there.
  xcb_connection_t* restorable(const std::string& display) const;
  void followCompositor(const fcitx::KeyEvent& event);

  fcitx::AddonInstance* xcb = nullptr;
  std::map<std::string, xcb_connection_t*> connections;  // by X display name
  std::set<std::string> xwaylands;                       // those that are Xwayland
  std::set<std::string> compositors;  // fcitx5's Wayland connections: its X servers are Xwayland
  std::unique_ptr<fcitx::HandlerTableEntry<fcitx::XCBConnectionCreated>> created;
  std::unique_ptr<fcitx::HandlerTableEntry<fcitx::XCBConnectionClosed>> closed;
  std::unique_ptr<fcitx::HandlerTableEntry<fcitx::WaylandConnectionCreated>> waylandCreated;
  std::unique_ptr<fcitx::HandlerTableEntry<fcitx::WaylandConnectionClosed>> waylandClosed;
  // By keycode: whether Caps Lock was on before a swallowed lock key went down, put back
  // again at its release (XKB unlocks a lock on the release of the key that found it set).
  std::map<int, bool> held;
  // The compositor's lock as the keys seen so far leave it: off when fcitx5 starts, as the
  // mode is. By keycode, whether a lock key down found it on.
  bool compositorLocked = false;
  std::map<int, bool> foundLocked;
};

}  // namespace Tsumiki
