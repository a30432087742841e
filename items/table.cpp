#include "items/table.h"

#include <boost/pointer_cast.hpp>

#include "items/key_event.h"

namespace Tsumiki {

TTable::TTable() : upEvents(256), downEvents(256) {}

void TTable::setAttribute(std::string name, std::string value) {
  if (name == "id") id = value;
}

void TTable::addChild(boost::shared_ptr<TItem> child) {
  auto event = boost::dynamic_pointer_cast<TKeyEvent>(child);
  if (!event) return;
  if (event->isAnyKey()) {
    if (event->firesOnUp()) {
      for (auto& list : upEvents) list.push_back(child);
    }
    if (event->firesOnDown()) {
      for (auto& list : downEvents) list.push_back(child);
    }
  } else if (event->isOther()) {
    if (event->firesOnUp()) otherUpEvents.push_back(child);
    if (event->firesOnDown()) otherDownEvents.push_back(child);
  } else {
    if (event->firesOnUp()) upEvents[event->getCode()].push_back(child);
    if (event->firesOnDown()) downEvents[event->getCode()].push_back(child);
  }
}

bool TTable::execute() {
  const int code = currentKeyCode();
  const int kind = currentKeyKind();
  if (code < 1 || code > 255) return false;
  const bool down = kind == Down || kind == Both;
  const bool up = kind == Up || kind == Both;
  bool handled = false;
  if (down) {
    for (const auto& event : downEvents[code]) handled = event->execute() || handled;
  }
  if (up) {
    for (const auto& event : upEvents[code]) handled = event->execute() || handled;
  }
  if (!handled) {
    if (down) {
      for (const auto& event : otherDownEvents) event->execute();
    }
    if (up) {
      for (const auto& event : otherUpEvents) event->execute();
    }
  }
  return true;
}

namespace {

// The first non-empty guide word of `list`; `found` is set when the list has any event.
std::string firstGuideWord(const std::vector<boost::shared_ptr<TItem>>& list, bool& found) {
  for (const auto& event : list) {
    found = true;
    std::string word = event->getGuideWord();
    if (!word.empty()) return word;
  }
  return std::string();
}

}  // namespace

std::string TTable::getGuideWord() {
  const int code = currentKeyCode();
  const int kind = currentKeyKind();
  if (code < 1 || code > 255) return std::string();
  const bool down = kind == Down || kind == Both;
  const bool up = kind == Up || kind == Both;
  bool found = false;
  std::string word;
  if (down && !(word = firstGuideWord(downEvents[code], found)).empty()) return word;
  if (up && !(word = firstGuideWord(upEvents[code], found)).empty()) return word;
  if (!found) {
    bool unused = false;
    if (down && !(word = firstGuideWord(otherDownEvents, unused)).empty()) return word;
    if (up && !(word = firstGuideWord(otherUpEvents, unused)).empty()) return word;
  }
  return std::string();
}

}  // namespace Tsumiki
