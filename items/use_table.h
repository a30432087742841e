// The action that runs the key being handled through another table once.
#pragma once

#include <string>

#include "items/item.h"

namespace Tsumiki {

// Element "usetable". The table is looked up by "idref" each time; the current table and its
// history stay as they are.
//
// Tables that use each other (or themselves) are cut off: a usetable nested inside
// kMaxDepth others answers false (execute) or "" (getGuideWord) without running anything, and
// so does every one once kMaxNestedRuns usetables were tried in the same key event (or
// guide-word query), so tables that use themselves several times per key cannot take
// exponential time, however many usetables the event holds.
class TUseTable : public TItem {
 public:
  static constexpr int kMaxDepth = 16;
  static constexpr long kMaxNestedRuns = 4096;

  void setAttribute(std::string name, std::string value) override;
  // The other table's answer for the current key; false for an unknown id.
  bool execute() override;
  // What the other table shows for the current key; "" for an unknown id.
  std::string getGuideWord() override;

 private:
  std::string idref;
};

}  // namespace Tsumiki
