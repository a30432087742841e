// The foreground IME of the IME items under fcitx5: the user's other input method (anthy,
// mozc, …) in the same input context. On activates it, off returns to the keyboard layout,
// alphanumeric and native set its mode where it offers one, input feeds it keys.
#pragma once

#include <fcitx/inputcontext.h>
#include <fcitx/instance.h>

#include <string>

#include "platform/desktop.h"

namespace Tsumiki {

class XkbVkMap;

class ForegroundInputMethod {
 public:
  explicit ForegroundInputMethod(fcitx::Instance* instance) : instance(instance) {}

  // Ignored when the group has no input method but keyboard layouts, or the engine has no
  // such mode.
  void setStatus(fcitx::InputContext* ic, ImeRequest request);
  // Types the romaji of each kana of Shift_JIS `text` into the active input method as key
  // presses, so they join its composition; characters with no romaji are left out. Nothing
  // while a keyboard layout is active: there is no composition to join.
  void input(fcitx::InputContext* ic, const std::string& text, const XkbVkMap& keymap);
  // True while its own keys go through fcitx5: the addon's watcher lets them be.
  bool feeding() const { return feedingKeys; }

  // The group's first input method that is not a keyboard layout; "" when none.
  std::string otherInputMethod() const;
  // The group's first keyboard layout.
  std::string keyboardInputMethod() const;

 private:
  fcitx::Instance* instance;
  bool feedingKeys = false;
};

}  // namespace Tsumiki
