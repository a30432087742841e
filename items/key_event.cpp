#include "items/key_event.h"

#include "items/text_rules.h"

namespace Tsumiki {

void TKeyEvent::setAttribute(std::string name, std::string value) {
  name = toLowerAscii(name);
  value = toLowerAscii(value);
  if (name == "code") {
    if (value == "other") {
      code = OtherKey;
    } else if (auto number = readHex(value); number && *number >= 1 && *number <= 255) {
      code = *number;
    }
  } else if (name == "iskeyup") {
    isKeyUp = value == "true" ? Up : Down;
  } else if (name == "dootherkey") {
    doOtherKey = value == "true" ? NotHandled : Handled;
  }
}

void TKeyEvent::addChild(boost::shared_ptr<TItem> child) { actions.push_back(child); }

bool TKeyEvent::execute() {
  if (code != OtherKey && code != AnyKey && currentKeyCode() != code) return true;
  bool result = false;
  for (const auto& action : actions) result = action->execute() || result;
  switch (doOtherKey) {
    case Handled:
      return true;
    case NotHandled:
      return false;
    default:
      return result;
  }
}

std::string TKeyEvent::getGuideWord() {
  for (const auto& action : actions) {
    std::string word = action->getGuideWord();
    if (!word.empty()) return word;
  }
  return std::string();
}

}  // namespace Tsumiki
