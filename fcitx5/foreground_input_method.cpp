/*
 * Switches an input context between the first input method and the first keyboard layout of the
 * current fcitx5 group, changes the engine's mode, and types Shift_JIS text into it as romaji
 * keys. The group is read afresh on each request, so nothing here remembers which engine was
 * chosen. Mode changes go through the actions the engine registers, text through synthetic key
 * events.
 */
#include "fcitx5/foreground_input_method.h"

#include <fcitx/action.h>
#include <fcitx/event.h>
#include <fcitx/inputmethodmanager.h>
#include <fcitx/userinterfacemanager.h>

#include "fcitx5/key_names.h"
#include "fcitx5/xkb_vk_map.h"
#include "inputpilot/typing/fcitx5_modes.h"
#include "inputpilot/typing/kana_romaji.h"

namespace Tsumiki {
namespace {

// Only a prefix counts: "keyboard-us" is a layout, a name with "keyboard-" further in is not.
bool isKeyboard(const std::string& name) { return name.rfind("keyboard-", 0) == 0; }

}  // namespace

std::string ForegroundInputMethod::otherInputMethod() const {
  for (const fcitx::InputMethodGroupItem& item :
       instance->inputMethodManager().currentGroup().inputMethodList())
    if (!isKeyboard(item.name())) return item.name();
  return "";
}

std::string ForegroundInputMethod::keyboardInputMethod() const {
  const auto& group = instance->inputMethodManager().currentGroup();
  for (const fcitx::InputMethodGroupItem& item : group.inputMethodList())
    if (isKeyboard(item.name())) return item.name();
  // A group without a layout gives its first entry, an empty group "".
  return group.inputMethodList().empty() ? "" : group.inputMethodList().front().name();
}

void ForegroundInputMethod::setStatus(fcitx::InputContext* ic, ImeRequest request) {
  const std::string other = otherInputMethod();
  // Without an engine in the group every request is dropped, Off included.
  if (!ic || other.empty()) return;
  switch (request) {
    case ImeRequest::On:
      instance->setCurrentInputMethod(ic, other, false);
      break;
    case ImeRequest::Off:
      instance->setCurrentInputMethod(ic, keyboardInputMethod(), false);
      break;
    case ImeRequest::AlphaNumeric:
    case ImeRequest::Native: {
      const auto mode = request == ImeRequest::AlphaNumeric ? InputPilot::ImeMode::AlphaNumeric
                                                            : InputPilot::ImeMode::Native;
      // The engine registers its actions once it has run: a mode set before it was ever
      // active waits for the next request.
      for (const std::string& name : InputPilot::fcitx5ModeActions(other, mode)) {
        // Names are tried in order and the first registered one is activated, so one request
        // triggers at most one action.
        if (fcitx::Action* action = instance->userInterfaceManager().lookupAction(name)) {
          action->activate(ic);
          break;
        }
      }
      break;
    }
  }
}

void ForegroundInputMethod::input(fcitx::InputContext* ic, const std::string& text,
                                  const XkbVkMap& keymap) {
  // With a layout active no engine would turn the romaji into kana.
  if (!ic || isKeyboard(instance->inputMethod(ic))) return;
  // Set only while the loop sends its own events, which run synchronously inside keyEvent.
  feedingKeys = true;
  for (char32_t character : InputPilot::decodeShiftJis(text)) {
    const char* romaji = InputPilot::romajiFor(character);
    // A null romaji, like an empty one, types nothing for that character.
    for (const char* c = romaji; c && *c; ++c) {
      const auto sym = static_cast<fcitx::KeySym>(static_cast<unsigned char>(*c));
      const std::optional<XkbVkMap::Key> key = keymap.keyForVk(vkForSym(sym));
      // Shift is added only if the layout needs it: where one key gives "/" and "?", "?" gets
      // Shift and "/" does not.
      const bool shifted = key && key->shifted == sym && key->unshifted != sym;
      const fcitx::Key typed(
          sym, shifted ? fcitx::KeyStates(fcitx::KeyState::Shift) : fcitx::KeyStates(),
          key ? static_cast<int>(key->keycode) : 0);
      for (bool release : {false, true}) {
        fcitx::KeyEvent event(ic, typed, release);
        ic->keyEvent(event);
      }
    }
  }
  feedingKeys = false;
}

}  // namespace Tsumiki
