// Key tables: what each key does while the table is current.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "items/item.h"

namespace Tsumiki {

// Element "table". Files every key event under its code at load time, so dispatch is one index.
// Any-key events are kept once, in lists of their own, not copied under all 256 codes; dispatch
// merges them with the events of the key by their place in the document, so the order is the
// document's either way. Only the codes a table uses have lists, found through one small index,
// so a file of many small tables costs little more than its size.
class TTable : public TItem {
 public:
  void setAttribute(std::string name, std::string value) override;
  // Key events only; anything else is dropped.
  void addChild(boost::shared_ptr<TItem> child) override;
  // Runs the events filed under the current key, then the "other" events if none reported
  // handled. True for every code 1..255; false for anything else.
  bool execute() override;
  std::string getGuideWord() override;
  // Whether a key event of `code` and `kind` has any event of the table to run: when not,
  // execute() does nothing.
  bool runsAny(int code, int kind) const;
  std::string getId() const { return id; }

 private:
  struct Filed {
    std::size_t order;  // place among this table's key events
    boost::shared_ptr<TItem> event;
  };
  using EventList = std::vector<Filed>;
  // Lists by key code, made for the codes that have events.
  class CodedEvents {
   public:
    void add(int code, Filed filed);
    // Empty for a code without events.
    const EventList& at(int code) const;

   private:
    std::array<uint8_t, 256> slots{};  // 0: no list; n: lists[n - 1]
    std::vector<EventList> lists;
  };

  // The events under `code`, any-key events among them, in document order; stops when `visit`
  // answers true.
  template <class Visit>
  void forEachEvent(const std::unique_ptr<CodedEvents>& byCode, const EventList& anyKey, int code,
                    Visit visit) const;
  static void run(const EventList& list);

  std::string id;
  std::size_t added = 0;
  std::unique_ptr<CodedEvents> upEvents;  // none before the first coded event
  std::unique_ptr<CodedEvents> downEvents;
  EventList anyUpEvents;
  EventList anyDownEvents;
  EventList otherUpEvents;
  EventList otherDownEvents;
};

}  // namespace Tsumiki
