// The desktop as fcitx5 offers it to an addon: keys the tables send go to the focused input
// context as forwarded keys, text as committed strings. Runs on fcitx5's event loop only.
#pragma once

#include <fcitx-utils/key.h>
#include <fcitx-utils/trackableobject.h>
#include <fcitx/inputcontext.h>

#include <bitset>
#include <functional>
#include <vector>

#include "platform/desktop.h"
#include "platform/recording_desktop.h"

namespace Tsumiki {

class XkbVkMap;

class Fcitx5Desktop : public Desktop {
 public:
  // IME and window requests are carried out by whoever hosts the engine.
  struct Hooks {
    std::function<void(fcitx::InputContext*, ImeRequest)> imeStatus;
    std::function<void(fcitx::InputContext*, const std::string&)> imeInput;
    std::function<void(FrameRequest)> frame;
  };
  explicit Fcitx5Desktop(Hooks hooks);

  // One key event of `ic` (the physical key `vk`, `states` as fcitx5 saw them before it):
  // what the tables ask for until finishKeyEvent is held back, in order. `keymap` is used for
  // the keys sent until the next event; it must outlive that use.
  void beginKeyEvent(fcitx::InputContext* ic, const XkbVkMap& keymap, int vk, bool up,
                     fcitx::KeyStates states);
  // True when the only thing the event asked for was that very key on the same edge: the
  // caller lets fcitx5's own event go on (press, release, auto-repeat and modifiers reach the
  // application untouched). Otherwise the held-back requests are carried out now, in order,
  // and the caller swallows the event.
  bool finishKeyEvent();

  // Requests outside a key event (releasing held keys at unload, the registration window) go
  // to the input context that had the last key or the focus.
  void setFocus(fcitx::InputContext* ic);

  void sendKey(int vk, bool up) override;
  bool isKeyReleased(int vk) override;
  void sendImeChars(const std::string& text) override;
  void setImeStatus(ImeRequest request) override;
  void inputIme(const std::string& text) override;
  void frameRequest(FrameRequest request) override;

 private:
  // A request and, for a key, the modifier state the application is to see with it.
  struct Request {
    DesktopEffect effect;
    fcitx::KeyStates states;
  };
  void request(Request request);
  void carryOut(const Request& request);
  bool down(int vk) const;
  // input-method-v2 (fcitx5's "wayland_v2" frontend) cannot carry the tool's modifiers.
  void forwardOnInputMethodV2(fcitx::InputContext& ic, const fcitx::Key& key, bool up);
  fcitx::KeyStates statesForKey(int vk, bool up) const;

  Hooks hooks;
  fcitx::TrackableObjectReference<fcitx::InputContext> target;
  const XkbVkMap* keymap = nullptr;
  bool inKeyEvent = false;
  int eventVk = 0;
  bool eventUp = false;
  fcitx::KeyStates lockStates;
  fcitx::KeyStates physicalStates;  // of the key event being handled
  std::vector<Request> pending;
  bool handledAtOnce = false;  // a request of the key event was carried out at once
  // Keys the application has been given down: by letting a physical key through, and by the
  // keys the tool sent.
  std::bitset<256> passed;
  std::bitset<256> sent;
};

}  // namespace Tsumiki
