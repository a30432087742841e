// What the status display shows of the tree after a key event: the current table, the
// headword, the status digits and the 44 key labels' guide words. Every front end draws it
// from here, so all of them ask the tree the same questions in the same order (the questions
// have side effects: they move the current key and may select candidates).
#pragma once

#include <array>
#include <string>

#include "items/status_display.h"

namespace Tsumiki {

class THolder;

struct StatusSnapshot {
  // Which questions the guide words answer.
  enum class Guides {
    // As the status window asks: the labels in order, each from where the last one left the
    // composition's selection.
    AsDisplayed,
    // Each label from no selection, noting which candidate its key would type (choices);
    // the selection is left as it was, and the digits are taken after the guide words, so
    // asking again without a key event between answers the same. The input panel orders its
    // candidates by it.
    WithChoices,
  };

  std::string table;     // Shift_JIS; "" without a current table
  std::string headword;  // Shift_JIS, of the default candidate-word item
  std::string digits;    // one per status value, "1" or "0"
  std::array<std::string, kKeyLabelCodes.size()> guideWords;  // key-down, Shift_JIS
  // With Guides::WithChoices: the candidate position each label's key would type, or
  // TAppropriateWord::kNothing (also throughout with AsDisplayed).
  std::array<int, kKeyLabelCodes.size()> choices{};
  // Counts the takes of the host's snapshot: the same number, the same answers.
  unsigned long taken = 0;

  // Asks `holder` everything again.
  void take(THolder& holder, Guides guides);
};

}  // namespace Tsumiki
