/*
 * Files key events by the key and direction that trigger them, then picks the ones to run, or to
 * take a guide word from, for the current key. addChild sorts an event once into coded, any-key or
 * "other" lists, kept apart for down and up; forEachEvent merges the first two kinds for execute
 * and getGuideWord. The "other" events are a fallback that both methods consult last, each by its
 * own test.
 */
#include "items/table.h"

#include <boost/pointer_cast.hpp>

#include "items/key_event.h"

namespace Tsumiki {

void TTable::setAttribute(std::string name, std::string value) {
  if (name == "id") id = value;
}

void TTable::addChild(boost::shared_ptr<TItem> child) {
  auto event = boost::dynamic_pointer_cast<TKeyEvent>(child);
  if (!event) return;
  // The counter advances for each key event, whichever list takes it, so no two events share an
  // order and the merge never meets a tie.
  const Filed filed{added++, child};
  if (event->isAnyKey()) {
    if (event->firesOnUp()) anyUpEvents.push_back(filed);
    if (event->firesOnDown()) anyDownEvents.push_back(filed);
  } else if (event->isOther()) {
    if (event->firesOnUp()) otherUpEvents.push_back(filed);
    if (event->firesOnDown()) otherDownEvents.push_back(filed);
  } else {
    if (!upEvents) {
      upEvents = std::make_unique<CodedEvents>();
      downEvents = std::make_unique<CodedEvents>();
    }
    if (event->firesOnUp()) upEvents->add(event->getCode(), filed);
    if (event->firesOnDown()) downEvents->add(event->getCode(), filed);
  }
}

void TTable::CodedEvents::add(int code, Filed filed) {
  uint8_t& slot = slots[static_cast<uint8_t>(code)];
  if (slot == 0) {
    lists.emplace_back();
    slot = static_cast<uint8_t>(lists.size());  // codes 1..255: at most 255 lists
  }
  lists[slot - 1].push_back(std::move(filed));
}

const TTable::EventList& TTable::CodedEvents::at(int code) const {
  static const EventList none;
  const uint8_t slot = slots[static_cast<uint8_t>(code)];
  return slot == 0 ? none : lists[slot - 1];
}

template <class Visit>
void TTable::forEachEvent(const std::unique_ptr<CodedEvents>& byCode, const EventList& anyKey,
                          int code, Visit visit) const {
  static const EventList none;
  const EventList& coded = byCode ? byCode->at(code) : none;
  auto c = coded.begin();
  auto a = anyKey.begin();
  while (c != coded.end() || a != anyKey.end()) {
    // Takes the lower order: coded events 0 and 3 with any-key event 1 are visited as 0, 1, 3. The
    // end tests come first, so an exhausted list is not dereferenced.
    const bool takeCoded = a == anyKey.end() || (c != coded.end() && c->order < a->order);
    const Filed& next = takeCoded ? *c++ : *a++;
    if (visit(next.event)) return;
  }
}

void TTable::run(const EventList& list) {
  for (const Filed& filed : list) filed.event->execute();
}

bool TTable::runsAny(int code, int kind) const {
  if (code < 1 || code > 255) return false;
  auto any = [code](const std::unique_ptr<CodedEvents>& byCode, const EventList& anyKey,
                    const EventList& other) {
    // Counts "other" events although execute() may skip them, so true means only that something
    // could run.
    return (byCode && !byCode->at(code).empty()) || !anyKey.empty() || !other.empty();
  };
  return ((kind == Down || kind == Both) && any(downEvents, anyDownEvents, otherDownEvents)) ||
         ((kind == Up || kind == Both) && any(upEvents, anyUpEvents, otherUpEvents));
}

bool TTable::execute() {
  const int code = currentKeyCode();
  const int kind = currentKeyKind();
  if (code < 1 || code > 255) return false;
  const bool down = kind == Down || kind == Both;
  const bool up = kind == Up || kind == Both;
  bool handled = false;
  auto runOne = [&handled](const boost::shared_ptr<TItem>& event) {
    // Calls execute() before looking at `handled`; the reverse order would skip the remaining
    // events once one had handled the key.
    handled = event->execute() || handled;
    return false;
  };
  if (down) forEachEvent(downEvents, anyDownEvents, code, runOne);
  if (up) forEachEvent(upEvents, anyUpEvents, code, runOne);
  // With Both, one event that handled the key in either direction holds back the "other" events of
  // both.
  if (!handled) {
    if (down) run(otherDownEvents);
    if (up) run(otherUpEvents);
  }
  return true;
}

std::string TTable::getGuideWord() {
  const int code = currentKeyCode();
  const int kind = currentKeyKind();
  if (code < 1 || code > 255) return std::string();
  const bool down = kind == Down || kind == Both;
  const bool up = kind == Up || kind == Both;
  bool found = false;
  std::string word;
  // The first non-empty guide word; `found` is set by any event under the key.
  auto firstWord = [&](const boost::shared_ptr<TItem>& event) {
    found = true;
    word = event->getGuideWord();
    return !word.empty();
  };
  if (down) forEachEvent(downEvents, anyDownEvents, code, firstWord);
  if (word.empty() && up) forEachEvent(upEvents, anyUpEvents, code, firstWord);
  // An event under the key with an empty guide word still hides the "other" words, whereas
  // execute() falls back when events ran but none handled the key.
  if (!word.empty() || found) return word;
  for (const EventList* list : {down ? &otherDownEvents : nullptr, up ? &otherUpEvents : nullptr}) {
    if (!list) continue;
    for (const Filed& filed : *list) {
      word = filed.event->getGuideWord();
      if (!word.empty()) return word;
    }
  }
  return std::string();
}

}  // namespace Tsumiki
