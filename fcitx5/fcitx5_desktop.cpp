#include "fcitx5/fcitx5_desktop.h"

#include <cstring>

#include "fcitx5/xkb_vk_map.h"
#include "platform/keys/vk_keysym.h"
#include "text/cp932.h"

namespace Tsumiki {
namespace {

bool validVk(int vk) { return vk > 0 && vk < 256; }

// The side-neutral modifier codes and the side ones that also mean them.
bool isDown(const std::bitset<256>& keys, int vk) {
  if (!validVk(vk)) return false;
  if (keys[vk]) return true;
  if (vk == Vk::Shift || vk == Vk::Control || vk == Vk::Menu) {
    const int left = Vk::LShift + 2 * (vk - Vk::Shift);
    return keys[left] || keys[left + 1];
  }
  return false;
}

}  // namespace

Fcitx5Desktop::Fcitx5Desktop(Hooks hooks) : hooks(std::move(hooks)) {}

void Fcitx5Desktop::beginKeyEvent(fcitx::InputContext* ic, const XkbVkMap& map, int vk, bool up,
                                  fcitx::KeyStates states) {
  setFocus(ic);
  keymap = &map;
  inKeyEvent = true;
  eventVk = vk;
  eventUp = up;
  lockStates = states & fcitx::KeyStates{fcitx::KeyState::CapsLock, fcitx::KeyState::NumLock};
  physicalStates = states;
  pending.clear();
  handledAtOnce = false;
  // A modifier let through whose release went to another window (the focus moved while it was
  // down) is up by fcitx5's own account.
  const std::pair<int, fcitx::KeyState> modifiers[] = {{Vk::Shift, fcitx::KeyState::Shift},
                                                       {Vk::Control, fcitx::KeyState::Ctrl},
                                                       {Vk::Menu, fcitx::KeyState::Alt}};
  for (const auto& [code, state] : modifiers)
    if (!states.test(state) && code != vk) passed.reset(code);
}

bool Fcitx5Desktop::finishKeyEvent() {
  inKeyEvent = false;
  std::vector<Request> requests;
  requests.swap(pending);
  if (!handledAtOnce && requests.size() == 1 &&
      requests[0].effect.kind == DesktopEffect::Kind::Key && requests[0].effect.vk == eventVk &&
      requests[0].effect.up == eventUp) {
    // The application gets the physical key itself.
    sent.reset(eventVk);
    passed.set(eventVk, !eventUp);
    return true;
  }
  for (const Request& request : requests) carryOut(request);
  return false;
}

void Fcitx5Desktop::setFocus(fcitx::InputContext* ic) {
  if (ic) target = ic->watch();
}

void Fcitx5Desktop::sendKey(int vk, bool up) {
  if (!validVk(vk)) return;
  // The state changes now, so that the actions after this one read it.
  sent.set(vk, !up);
  if (up) passed.reset(vk);
  DesktopEffect effect(DesktopEffect::Kind::Key);
  effect.vk = vk;
  effect.up = up;
  request({effect, statesForKey(vk, up)});
}

bool Fcitx5Desktop::isKeyReleased(int vk) { return !down(vk); }

bool Fcitx5Desktop::down(int vk) const { return isDown(sent, vk) || isDown(passed, vk); }

void Fcitx5Desktop::sendImeChars(const std::string& text) {
  DesktopEffect effect(DesktopEffect::Kind::Text);
  effect.text = text;
  request({effect, fcitx::KeyStates()});
}

void Fcitx5Desktop::setImeStatus(ImeRequest ime) {
  DesktopEffect effect(DesktopEffect::Kind::ImeStatus);
  effect.ime = ime;
  request({effect, fcitx::KeyStates()});
}

void Fcitx5Desktop::inputIme(const std::string& text) {
  DesktopEffect effect(DesktopEffect::Kind::ImeInput);
  effect.text = text;
  request({effect, fcitx::KeyStates()});
}

void Fcitx5Desktop::frameRequest(FrameRequest frame) {
  DesktopEffect effect(DesktopEffect::Kind::Frame);
  effect.frame = frame;
  // The registration window takes the reading as it is at this action: a later action of the
  // same key (the sample clears the reading) must not empty it first.
  if (frame == FrameRequest::Regist && inKeyEvent) {
    handledAtOnce = true;
    carryOut({effect, fcitx::KeyStates()});
    return;
  }
  request({effect, fcitx::KeyStates()});
}

void Fcitx5Desktop::request(Request request) {
  if (inKeyEvent)
    pending.push_back(std::move(request));
  else
    carryOut(request);
}

void Fcitx5Desktop::forwardOnInputMethodV2(fcitx::InputContext& ic, const fcitx::Key& key,
                                           bool up) {
  // There fcitx5 (5.0) sends a forwarded key as a tap, a press and a release of its keycode,
  // in the modifier state of the person's keyboard: a modifier key of the tool's would only
  // be tapped, and its release is the tap's own.
  if (up || key.isModifier()) return;
  const fcitx::KeyStates shift(fcitx::KeyState::Shift);
  const fcitx::KeyStates others{fcitx::KeyState::Ctrl, fcitx::KeyState::Alt};
  const bool shiftDiffers = (key.states() & shift) != (physicalStates & shift);
  const bool plain = !(key.states() & others) && !(physicalStates & others);
  const std::string text = fcitx::Key::keySymToUTF8(key.sym());
  // A character the tool shifts, or unshifts while the person holds Shift, is typed as the
  // character, which is what the key would produce.
  if (shiftDiffers && plain && !text.empty() && static_cast<unsigned char>(text[0]) >= 0x20 &&
      text[0] != 0x7F) {
    ic.commitString(text);
    return;
  }
  ic.forwardKey(key, false);
}

fcitx::KeyStates Fcitx5Desktop::statesForKey(int vk, bool up) const {
  fcitx::KeyStates states = lockStates;
  if (down(Vk::Shift)) states |= fcitx::KeyState::Shift;
  if (down(Vk::Control)) states |= fcitx::KeyState::Ctrl;
  if (down(Vk::Menu)) states |= fcitx::KeyState::Alt;
  // A modifier key's own bit is the state it is pressed or released in, as X reports it: not
  // set on its press, set on its release.
  const std::pair<int, fcitx::KeyState> own[] = {{Vk::Shift, fcitx::KeyState::Shift},
                                                 {Vk::Control, fcitx::KeyState::Ctrl},
                                                 {Vk::Menu, fcitx::KeyState::Alt}};
  for (const auto& [code, state] : own) {
    const bool same = vk == code || vk == Vk::LShift + 2 * (code - Vk::Shift) ||
                      vk == Vk::LShift + 2 * (code - Vk::Shift) + 1;
    if (same) states = up ? (states | state) : (states & ~fcitx::KeyStates(state));
  }
  return states;
}

void Fcitx5Desktop::carryOut(const Request& request) {
  fcitx::InputContext* ic = target.get();
  const DesktopEffect& effect = request.effect;
  switch (effect.kind) {
    case DesktopEffect::Kind::Key: {
      if (!ic || !keymap) return;
      const std::optional<XkbVkMap::Key> key = keymap->keyForVk(effect.vk);
      if (!key) return;  // no key of this layout produces it
      const bool shifted = request.states.test(fcitx::KeyState::Shift);
      const auto sym = static_cast<fcitx::KeySym>(shifted ? key->shifted : key->unshifted);
      const fcitx::Key sent(sym, request.states, static_cast<int>(key->keycode));
      if (std::strcmp(ic->frontend(), "wayland_v2") == 0) {
        forwardOnInputMethodV2(*ic, sent, effect.up);
        break;
      }
      ic->forwardKey(sent, effect.up);
      break;
    }
    case DesktopEffect::Kind::Text:
      if (ic && !effect.text.empty()) ic->commitString(cp932ToUtf8Escaped(effect.text));
      break;
    case DesktopEffect::Kind::ImeStatus:
      if (ic && hooks.imeStatus) hooks.imeStatus(ic, effect.ime);
      break;
    case DesktopEffect::Kind::ImeInput:
      if (ic && hooks.imeInput) hooks.imeInput(ic, effect.text);
      break;
    case DesktopEffect::Kind::Frame:
      if (hooks.frame) hooks.frame(effect.frame);
      break;
  }
}

}  // namespace Tsumiki
