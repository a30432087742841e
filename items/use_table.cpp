#include "items/use_table.h"

#include "items/holder.h"

namespace Tsumiki {
namespace {

// Nesting of usetable runs on this thread, and how many ran since the outermost one began.
thread_local int depth = 0;
thread_local long nestedRuns = 0;

class Nesting {
 public:
  Nesting() {
    if (depth == 0) nestedRuns = 0;
    allowed = depth < TUseTable::kMaxDepth && nestedRuns < TUseTable::kMaxNestedRuns;
    if (!allowed) return;
    ++depth;
    ++nestedRuns;
  }
  ~Nesting() {
    if (allowed) --depth;
  }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;

  bool allowed = false;
};

}  // namespace

void TUseTable::setAttribute(std::string name, std::string value) {
  if (name == "idref") idref = value;
}

bool TUseTable::execute() {
  auto root = lockHolder();
  if (!root) return false;
  Nesting nesting;
  if (!nesting.allowed) return false;
  return root->useTable(idref, currentKeyCode(), currentKeyKind());
}

std::string TUseTable::getGuideWord() {
  auto root = lockHolder();
  if (!root) return std::string();
  Nesting nesting;
  if (!nesting.allowed) return std::string();
  return root->getTableGuideWord(idref, currentKeyCode(), currentKeyKind());
}

}  // namespace Tsumiki
