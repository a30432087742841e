#include "fcitx5/lock_keeper.h"

#include <fcitx-utils/keysym.h>
#include <fcitx/inputcontext.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <cstring>
// xkb.h names a field "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace Tsumiki {
namespace {

void setCapsLock(xcb_connection_t* connection, bool locked) {
  xcb_xkb_latch_lock_state(connection, XCB_XKB_ID_USE_CORE_KBD, XCB_MOD_MASK_LOCK,
                           locked ? XCB_MOD_MASK_LOCK : 0, 0, 0, 0, 0, 0);
  xcb_flush(connection);
}

// Xwayland names itself by an extension since 23.1; older ones are told by fcitx5 having a
// Wayland connection too.
bool namesItselfXwayland(xcb_connection_t* connection) {
  static const char kName[] = "XWAYLAND";
  xcb_query_extension_reply_t* reply = xcb_query_extension_reply(
      connection, xcb_query_extension(connection, std::strlen(kName), kName), nullptr);
  const bool present = reply && reply->present;
  std::free(reply);
  return present;
}

// The lock as `event` shows it, when it does. fcitx5's input-method-v2 frontend leaves the
// locked modifiers out of a key's states, but its keysym has them: a letter is a capital when
// the lock differs from Shift. Elsewhere the states are those from before the key.
std::optional<bool> shownLock(const fcitx::KeyEvent& event) {
  const fcitx::Key& raw = event.rawKey();
  if (std::strcmp(event.inputContext()->frontend(), "wayland_v2") != 0)
    return raw.states().test(fcitx::KeyState::CapsLock);
  const auto sym = static_cast<xkb_keysym_t>(raw.sym());
  const xkb_keysym_t lower = xkb_keysym_to_lower(sym);
  if (lower == xkb_keysym_to_upper(sym)) return std::nullopt;  // not a letter
  return (sym != lower) != raw.states().test(fcitx::KeyState::Shift);
}

}  // namespace

LockKeeper::LockKeeper(fcitx::AddonManager& addons) : xcb(addons.addon("xcb", true)) {
  if (fcitx::AddonInstance* wayland = addons.addon("wayland", true)) {
    waylandCreated = wayland->call<fcitx::IWaylandModule::addConnectionCreatedCallback>(
        [this](const std::string& name, wl_display*, fcitx::FocusGroup*) {
          compositors.insert(name);
        });
    waylandClosed = wayland->call<fcitx::IWaylandModule::addConnectionClosedCallback>(
        [this](const std::string& name, wl_display*) { compositors.erase(name); });
  }
  if (!xcb) return;
  // Called at once for the connections already open.
  created = xcb->call<fcitx::IXCBModule::addConnectionCreatedCallback>(
      [this](const std::string& name, xcb_connection_t* connection, int, fcitx::FocusGroup*) {
        xcb_discard_reply(connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION,
                                                            XCB_XKB_MINOR_VERSION)
                                          .sequence);
        connections[name] = connection;
        if (namesItselfXwayland(connection)) xwaylands.insert(name);
      });
  closed = xcb->call<fcitx::IXCBModule::addConnectionClosedCallback>(
      [this](const std::string& name, xcb_connection_t*) {
        connections.erase(name);
        xwaylands.erase(name);
      });
}

xcb_connection_t* LockKeeper::restorable(const std::string& display) const {
  if (!xcb || !compositors.empty()) return nullptr;
  // fcitx5 names an input context's display "x11:NAME" or "wayland:NAME"; a client that gave
  // none is taken to be on fcitx5's own display.
  std::string name;
  if (display.rfind("x11:", 0) == 0)
    name = display.substr(4);
  else if (!display.empty())
    return nullptr;
  if (name.empty()) name = xcb->call<fcitx::IXCBModule::mainDisplay>();
  const auto found = connections.find(name);
  if (found == connections.end() || xwaylands.count(name)) return nullptr;
  return found->second;
}

bool LockKeeper::missedLockKey(const fcitx::KeyEvent& event) {
  if (restorable(event.inputContext()->display())) return false;
  const std::optional<bool> locked = shownLock(event);
  if (!locked || *locked == compositorLocked) return false;
  compositorLocked = *locked;
  return true;
}

void LockKeeper::followCompositor(const fcitx::KeyEvent& event) {
  const fcitx::Key& raw = event.rawKey();
  if (event.isRelease()) {
    const auto found = foundLocked.find(raw.code());
    if (found == foundLocked.end()) return;
    compositorLocked = !found->second;
    foundLocked.erase(found);
  } else if (raw.sym() == FcitxKey_Caps_Lock) {
    // Locked from the press on; a lock the press found set goes at the release.
    foundLocked[raw.code()] = compositorLocked;
    compositorLocked = true;
  }
}

void LockKeeper::afterKey(const fcitx::KeyEvent& event, bool swallowed) {
  const fcitx::Key& raw = event.rawKey();
  const int code = raw.code();
  xcb_connection_t* connection = restorable(event.inputContext()->display());
  if (!connection) {
    followCompositor(event);
    return;
  }
  if (event.isRelease()) {
    const auto found = held.find(code);
    if (found == held.end()) return;
    const bool locked = found->second;
    held.erase(found);
    setCapsLock(connection, locked);
    return;
  }
  if (!swallowed || raw.sym() != FcitxKey_Caps_Lock) return;
  // The event's states are those from before the key.
  const bool locked = raw.states().test(fcitx::KeyState::CapsLock);
  held[code] = locked;
  setCapsLock(connection, locked);
}

}  // namespace Tsumiki
