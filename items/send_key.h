// The action that sends a keystroke to the focused application.
#pragma once

#include <string>

#include "items/item.h"

namespace Tsumiki {

enum SendMode { Press = 0, Release = 1, PressAndRelease = 2 };
enum ModifierMode { ForceDown = 0, ForceUp = 1, Leave = 2 };

// Element "sendkey". Attribute names and values are compared lower-cased; "guideword" keeps
// its value as written. Sends through the current desktop; always answers handled.
class TSendKey : public TItem {
 public:
  static constexpr int CurrentKey = -1;

  void setAttribute(std::string name, std::string value) override;
  // Forces the modifiers, sends the key (a Press during a key-down is held until the
  // physical key is released), then puts the changed modifiers back.
  bool execute() override;
  std::string getGuideWord() override { return guideWord; }

  int getFontColor() const { return fontColor; }

 private:
  int code = CurrentKey;
  int isKeyUp = PressAndRelease;
  int shift = Leave;
  int ctrl = Leave;
  int alt = Leave;
  int kana = Leave;
  std::string guideWord;
  int fontColor = -1;  // stored only; nothing draws with it
};

}  // namespace Tsumiki
