#include "fcitx5/panel_view.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "conversion/appropriate_word.h"
#include "items/holder.h"
#include "text/cp932.h"

namespace Tsumiki {

PanelContent PanelView::refresh(THolder& holder, bool statusShown) {
  PanelContent content;
  const std::string table = holder.getCurrentTableId();
  const boost::shared_ptr<TAppropriateWord> word = findAppropriateWord(holder, "");
  const std::string headword = word ? word->headword() : std::string();
  const std::string digits = statusDigits(holder);
  // A key's sendimeword selects its index while it answers its guide word: starting each key
  // from no selection tells which candidate it would type (kNothing: none that we know of).
  const int selected = word ? word->selectionIndex() : TAppropriateWord::kNothing;
  Guides guides;
  std::array<int, kKeyLabelCodes.size()> chosen{};
  for (std::size_t i = 0; i < kKeyLabelCodes.size(); ++i) {
    if (word) word->select(TAppropriateWord::kNothing);
    guides[i] = holder.getCurrentGuideWord(kKeyLabelCodes[i], Down);
    chosen[i] = word ? word->selectionIndex() : TAppropriateWord::kNothing;
  }
  if (word) word->select(selected);

  content.preedit = cp932ToUtf8Escaped(headword);
  if (statusShown)
    content.status = cp932ToUtf8Escaped(table) + "  " + content.preedit + "  " + digits;
  if (headword.empty()) {
    idleGuides[table] = std::move(guides);
    return content;
  }
  const auto idle = idleGuides.find(table);
  std::vector<std::pair<int, PanelContent::Candidate>> offered;  // by the candidate it types
  for (std::size_t i = 0; i < kKeyLabelCodes.size(); ++i) {
    if (guides[i].empty()) continue;
    if (idle != idleGuides.end() && idle->second[i] == guides[i]) continue;
    const int rank = chosen[i] >= 0 ? chosen[i] : INT_MAX;
    offered.push_back({rank, {kKeyLabelCodes[i], cp932ToUtf8Escaped(guides[i])}});
  }
  std::stable_sort(offered.begin(), offered.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& entry : offered) content.candidates.push_back(std::move(entry.second));
  return content;
}

}  // namespace Tsumiki
