#include "fcitx5/lock_keeper.h"

#include <fcitx-utils/keysym.h>
#include <fcitx/inputcontext.h>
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

}  // namespace

LockKeeper::LockKeeper(fcitx::AddonManager& addons) : xcb(addons.addon("xcb", true)) {
  if (!xcb) return;
  // Called at once for the connections already open.
  created = xcb->call<fcitx::IXCBModule::addConnectionCreatedCallback>(
      [this](const std::string& name, xcb_connection_t* connection, int, fcitx::FocusGroup*) {
        xcb_discard_reply(connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION,
                                                            XCB_XKB_MINOR_VERSION)
                                          .sequence);
        connections[name] = connection;
      });
  closed = xcb->call<fcitx::IXCBModule::addConnectionClosedCallback>(
      [this](const std::string& name, xcb_connection_t*) { connections.erase(name); });
}

xcb_connection_t* LockKeeper::connectionFor(const std::string& display) const {
  // fcitx5 names an input context's display "x11:NAME" or "wayland:NAME"; a client that gave
  // none is taken to be on fcitx5's own display.
  std::string name;
  if (display.rfind("x11:", 0) == 0)
    name = display.substr(4);
  else if (!display.empty())
    return nullptr;
  if (name.empty()) name = xcb->call<fcitx::IXCBModule::mainDisplay>();
  const auto found = connections.find(name);
  return found == connections.end() ? nullptr : found->second;
}

void LockKeeper::afterKey(const fcitx::KeyEvent& event, bool swallowed) {
  if (!xcb) return;
  const fcitx::Key& raw = event.rawKey();
  const int code = raw.code();
  if (event.isRelease()) {
    const auto found = held.find(code);
    if (found == held.end()) return;
    const bool locked = found->second;
    held.erase(found);
    if (xcb_connection_t* connection = connectionFor(event.inputContext()->display()))
      setCapsLock(connection, locked);
    return;
  }
  if (!swallowed || raw.sym() != FcitxKey_Caps_Lock) return;
  xcb_connection_t* connection = connectionFor(event.inputContext()->display());
  if (!connection) return;
  // The event's states are those from before the key.
  const bool locked = raw.states().test(fcitx::KeyState::CapsLock);
  held[code] = locked;
  setCapsLock(connection, locked);
}

}  // namespace Tsumiki
