// What the input panel shows after each key: the headword as the preedit, the words the key
// labels offer now (each with its key), and the status line while the status display is on.
// Plain code: drawn from the host's status snapshot, knows nothing of fcitx5.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "host/status_snapshot.h"

namespace Tsumiki {

struct PanelContent {
  struct Candidate {
    int vk;            // the key that types it
    std::string text;  // UTF-8
    bool operator==(const Candidate& other) const { return vk == other.vk && text == other.text; }
  };
  std::string preedit;  // the headword in UTF-8; empty when nothing is being composed
  std::vector<Candidate> candidates;
  std::string status;  // "table  headword  digits", or empty while the display is hidden

  bool empty() const { return preedit.empty() && candidates.empty() && status.empty(); }
  bool operator==(const PanelContent& other) const {
    return preedit == other.preedit && candidates == other.candidates && status == other.status;
  }
};

class PanelView {
 public:
  // From a snapshot taken with StatusSnapshot::Guides::WithChoices. While a headword is
  // composed, a label is offered when its guide word differs from the one the same table
  // showed on that key with no headword (so kana keys, which show their kana either way, stay
  // out), or when the table was never seen without a headword. First the keys whose
  // sendimeword types a candidate, by its position (the first candidate first), then the
  // others; label order among equals. The same snapshot taken once (StatusSnapshot::taken)
  // gives the same content without building it again. Valid until the next call.
  const PanelContent& refresh(const StatusSnapshot& status, bool statusShown);

 private:
  using Guides = std::array<std::string, kKeyLabelCodes.size()>;
  std::map<std::string, Guides> idleGuides;  // by table id
  PanelContent content;
  unsigned long contentTaken = 0;  // the snapshot `content` is of; 0 for none
  bool contentShown = false;
};

}  // namespace Tsumiki
