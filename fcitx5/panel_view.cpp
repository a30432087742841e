/*
 * Builds the panel's content from a status snapshot and keeps it until the snapshot or the display
 * flag changes. A snapshot without a headword records its table's guide words and yields no
 * candidates; a later one with a headword is compared against that record to find the labels to
 * offer.
 */
#include "fcitx5/panel_view.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "text/cp932.h"

namespace Tsumiki {

const PanelContent& PanelView::refresh(const StatusSnapshot& status, bool statusShown) {
  // A `taken` of 0 never matches, so such a snapshot is built anew each time.
  if (status.taken != 0 && status.taken == contentTaken && statusShown == contentShown)
    return content;
  contentTaken = status.taken;
  contentShown = statusShown;
  content = PanelContent();
  const std::string& table = status.table;
  const std::string& headword = status.headword;
  const std::string& digits = status.digits;
  const Guides& guides = status.guideWords;
  const auto& chosen = status.choices;

  content.preedit = cp932ToUtf8Escaped(headword);
  if (statusShown)
    content.status = cp932ToUtf8Escaped(table) + "  " + content.preedit + "  " + digits;
  if (headword.empty()) {
    // Mostly the same words again: compared, not copied.
    Guides& idle = idleGuides[table];
    if (idle != guides) idle = guides;
    return content;
  }
  const auto idle = idleGuides.find(table);
  std::vector<std::pair<int, PanelContent::Candidate>> offered;  // by the candidate it types
  for (std::size_t i = 0; i < kKeyLabelCodes.size(); ++i) {
    if (guides[i].empty()) continue;
    if (idle != idleGuides.end() && idle->second[i] == guides[i]) continue;
    // Labels without a candidate position sort last: choices 1, -1, 0 on three labels offer the
    // third, the first, then the second.
    const int rank = chosen[i] >= 0 ? chosen[i] : INT_MAX;
    offered.push_back({rank, {kKeyLabelCodes[i], cp932ToUtf8Escaped(guides[i])}});
  }
  std::stable_sort(offered.begin(), offered.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& entry : offered) content.candidates.push_back(std::move(entry.second));
  return content;
}

}  // namespace Tsumiki
