#include "host/status_snapshot.h"

#include "conversion/appropriate_word.h"
#include "items/holder.h"

namespace Tsumiki {

void StatusSnapshot::take(THolder& holder, Guides guides) {
  table = holder.getCurrentTableId();
  const boost::shared_ptr<TAppropriateWord> word = findAppropriateWord(holder, "");
  if (word) {
    headword = word->headword();
  } else {
    headword.clear();
  }
  if (guides == Guides::AsDisplayed || !word) {
    if (guides == Guides::AsDisplayed) digits = statusDigits(holder);
    for (std::size_t i = 0; i < kKeyLabelCodes.size(); ++i)
      guideWords[i] = holder.getCurrentGuideWord(kKeyLabelCodes[i], Down);
    choices.fill(TAppropriateWord::kNothing);
    if (guides == Guides::WithChoices) digits = statusDigits(holder);
    return;
  }
  // A key's sendimeword selects its index while it answers its guide word: starting each key
  // from no selection tells which candidate it would type.
  const int selected = word->selectionIndex();
  for (std::size_t i = 0; i < kKeyLabelCodes.size(); ++i) {
    word->select(TAppropriateWord::kNothing);
    guideWords[i] = holder.getCurrentGuideWord(kKeyLabelCodes[i], Down);
    choices[i] = word->selectionIndex();
  }
  word->select(selected);
  // After the guide words, which may ask for status values not asked before: the same
  // snapshot taken again answers the same.
  digits = statusDigits(holder);
}

}  // namespace Tsumiki
