// The actions that end a conversion: type a choice of a candidate-word item and learn it
// ("sendimeword"), and mark the item so that its next two choices are learnt as one
// ("storelearndicwithnext"). Both find their item through the root holder each time they run.
// GUI thread only; execute() always answers true.
#pragma once

#include <string>

#include "items/item.h"

namespace Tsumiki {

// Element "sendimeword". Attribute names in any case: "index" ("asis" -1, "katakana" -2, in any
// case, or a decimal position), "idref" (value kept as written).
class TSendImeWord : public TItem {
 public:
  void setAttribute(std::string name, std::string value) override;
  // Types the choice (also when it is empty), learns it and clears the composition.
  bool execute() override;
  // What execute() would type now; only the item's selection changes.
  std::string getGuideWord() override;

 private:
  std::string choiceText() const;

  int index = 0;  // configurations always give "index"; a missing one means the first candidate
  std::string idref;
};

// Elements "storelearndicwithnext" and "storelearningdictionarywithnext"; no attributes. Marks
// the item reached by the empty id (the first registered one when that id is not registered).
class TStoreLearningDictionaryWithNext : public TItem {
 public:
  bool execute() override;

 private:
  std::string idref;  // always empty: no attribute sets it
};

}  // namespace Tsumiki
