#include "items/use_table.h"

#include "items/holder.h"

namespace Tsumiki {
namespace {

// One nested run of a usetable, if the holder's budget allows it.
class Nesting {
 public:
  explicit Nesting(THolder& root)
      : root(root), allowed(root.enterNestedUse(TUseTable::kMaxDepth, TUseTable::kMaxNestedRuns)) {}
  ~Nesting() {
    if (allowed) root.leaveNestedUse();
  }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;

  THolder& root;
  const bool allowed;
};

}  // namespace

void TUseTable::setAttribute(std::string name, std::string value) {
  if (name == "idref") idref = value;
}

bool TUseTable::execute() {
  auto root = lockHolder();
  if (!root) return false;
  Nesting nesting(*root);
  if (!nesting.allowed) return false;
  return root->useTable(idref, currentKeyCode(), currentKeyKind());
}

std::string TUseTable::getGuideWord() {
  auto root = lockHolder();
  if (!root) return std::string();
  Nesting nesting(*root);
  if (!nesting.allowed) return std::string();
  return root->getTableGuideWord(idref, currentKeyCode(), currentKeyKind());
}

}  // namespace Tsumiki
