// Key tables: what each key does while the table is current.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "items/item.h"

namespace Tsumiki {

// Element "table". Files every key event under its code at load time, so dispatch is one index.
class TTable : public TItem {
 public:
  TTable();
  void setAttribute(std::string name, std::string value) override;
  // Key events only; anything else is dropped.
  void addChild(boost::shared_ptr<TItem> child) override;
  // Runs the events filed under the current key, then the "other" events if none reported
  // handled. True for every code 1..255; false for anything else.
  bool execute() override;
  std::string getGuideWord() override;
  std::string getId() const { return id; }

 private:
  using EventList = std::vector<boost::shared_ptr<TItem>>;

  std::string id;
  std::vector<EventList> upEvents;
  std::vector<EventList> downEvents;
  EventList otherUpEvents;
  EventList otherDownEvents;
};

}  // namespace Tsumiki
