// A lock key the engine swallows must leave the lock as it was. The X server toggles Caps
// Lock on the key's press, before fcitx5 hears of the key; this puts the Lock modifier back
// through fcitx5's own connection to that display (XKB LatchLockState). A Wayland compositor
// offers an input method no such request: there the compositor's lock stays as it set it.
#pragma once

#include <fcitx-utils/handlertable.h>
#include <fcitx/addonmanager.h>
#include <fcitx/event.h>
#include <xcb_public.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Tsumiki {

class LockKeeper {
 public:
  // Uses fcitx5's xcb module when it is loaded; without it, does nothing.
  explicit LockKeeper(fcitx::AddonManager& addons);

  // After the engine has seen `event`; `swallowed` when the key does not go on to fcitx5.
  void afterKey(const fcitx::KeyEvent& event, bool swallowed);

 private:
  xcb_connection_t* connectionFor(const std::string& display) const;

  fcitx::AddonInstance* xcb = nullptr;
  std::map<std::string, xcb_connection_t*> connections;  // by X display name
  std::unique_ptr<fcitx::HandlerTableEntry<fcitx::XCBConnectionCreated>> created;
  std::unique_ptr<fcitx::HandlerTableEntry<fcitx::XCBConnectionClosed>> closed;
  // By keycode: whether Caps Lock was on before a swallowed lock key went down, put back
  // again at its release (XKB unlocks a lock on the release of the key that found it set).
  std::map<int, bool> held;
};

}  // namespace Tsumiki
