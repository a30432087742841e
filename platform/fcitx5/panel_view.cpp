#include "platform/fcitx5/panel_view.h"

#include "conversion/appropriate_word.h"
#include "conversion/cp932.h"
#include "items/holder.h"

namespace Tsumiki {

PanelContent PanelView::refresh(THolder& holder, bool statusShown) {
  PanelContent content;
  const std::string table = holder.getCurrentTableId();
  std::string headword;
  if (boost::shared_ptr<TAppropriateWord> word = holder.getAppropriateWord("").lock())
    headword = word->headword();
  const std::string digits = statusDigits(holder);
  Guides guides;
  for (std::size_t i = 0; i < kKeyLabelCodes.size(); ++i)
    guides[i] = holder.getCurrentGuideWord(kKeyLabelCodes[i], Down);

  content.preedit = cp932ToUtf8Escaped(headword);
  if (statusShown)
    content.status = cp932ToUtf8Escaped(table) + "  " + content.preedit + "  " + digits;
  if (headword.empty()) {
    idleGuides[table] = guides;
    return content;
  }
  const auto idle = idleGuides.find(table);
  for (std::size_t i = 0; i < kKeyLabelCodes.size(); ++i) {
    if (guides[i].empty()) continue;
    if (idle != idleGuides.end() && idle->second[i] == guides[i]) continue;
    content.candidates.push_back({kKeyLabelCodes[i], cp932ToUtf8Escaped(guides[i])});
  }
  return content;
}

}  // namespace Tsumiki
