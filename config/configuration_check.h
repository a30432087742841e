// The configuration check: it watches the reader build the item tree (TReadObserver) and
// finds what the file says that the items will not do as written, without changing the
// load. The items stay silent; this is where their rules are explained.
#pragma once

#include <string>
#include <vector>

#include "config/element_registry.h"
#include "config/read_observer.h"

namespace Tsumiki {

struct TFinding {
  long line = 0;  // the element's position as the reader reported it
  long column = 0;
  std::string message;  // one line, UTF-8, without the position
};

class TConfigurationCheck : public TReadObserver {
 public:
  void elementStarted(const TElementRead& element) override;
  void elementEnded() override;

  // What was found, in document order: attributes an element does not know, values it does
  // not understand, children it drops, idrefs that name nothing, tables no key reaches or
  // that share an id, dictionary files that cannot be used, key events inside key events
  // that hide the table's "other" events. Call once the load is over.
  std::vector<TFinding> findings() const;

 private:
  struct Node {
    TElementRead read;
    const TElementEntry* entry = nullptr;  // what the element takes and keeps
    int parent = -1;
    std::vector<int> children;
  };
  // The value the item ends up with for `name` (the last one given), or nullptr.
  const std::string* attribute(const Node& node, const std::string& name) const;
  void elementFindings(const Node& node, std::vector<TFinding>& out) const;
  void tableFindings(std::vector<TFinding>& out) const;
  void referenceFindings(std::vector<TFinding>& out) const;
  void hiddenOtherFindings(std::vector<TFinding>& out) const;

  std::vector<Node> nodes;
  std::vector<int> open;
};

// "FILE:LINE:COLUMN: warning: MESSAGE" for each finding.
std::string findingLine(const std::string& file, const TFinding& finding);

}  // namespace Tsumiki
