#include "items/holder.h"

#include <boost/pointer_cast.hpp>

#include "items/key_sending.h"
#include "items/table.h"
#include "items/word_lookup.h"

namespace Tsumiki {

// Marks one key event or guide-word query; the outermost one starts a fresh usetable budget.
class THolder::KeyEventScope {
 public:
  explicit KeyEventScope(THolder& holder) : holder(holder), outermost(!holder.inKeyEvent) {
    if (!outermost) return;
    holder.inKeyEvent = true;
    holder.nestedUseRuns = 0;
  }
  ~KeyEventScope() {
    if (outermost) holder.inKeyEvent = false;
  }
  KeyEventScope(const KeyEventScope&) = delete;
  KeyEventScope& operator=(const KeyEventScope&) = delete;

 private:
  THolder& holder;
  bool outermost;
};

THolder::THolder() = default;

THolder::THolder(boost::shared_ptr<TWordLookup> words) : words(std::move(words)) {}

// Members go in reverse order of declaration: tables first, then the word lookup, whose
// candidate-word items save their learning dictionaries as they go.
THolder::~THolder() = default;

void THolder::addChild(boost::shared_ptr<TItem> child) {
  if (auto table = boost::dynamic_pointer_cast<TTable>(child)) {
    const std::string id = table->getId();
    const bool inserted = tables.emplace(id, table).second;
    if (id == "normal" || id == "Normal") {
      if (!inserted) shadowedTables.push_back(table);
      currentTable = table;
    }
    return;
  }
  if (auto word = boost::dynamic_pointer_cast<TWordItem>(child)) {
    if (words) words->adoptWord(word);
  }
}

bool THolder::saveLearning() { return words ? words->saveLearning() : true; }

boost::shared_ptr<TTable> THolder::findTable(const std::string& id) const {
  auto found = tables.find(id);
  return found == tables.end() ? boost::shared_ptr<TTable>() : found->second;
}

bool THolder::handleKey(int code, int kind) {
  if (code < 0 || code > 255) return false;
  KeyEventScope scope(*this);
  currentKeyCode = code;
  currentKeyKind = kind;
  if (kind == Up || kind == Both) {
    for (int sent = 0; sent < 256; ++sent) {
      if (!heldKeys[code][sent]) continue;
      sendKey(sent, true);
      for (auto& trigger : heldKeys) trigger[sent] = false;
    }
  }
  auto table = currentTable.lock();
  return table ? table->execute() : false;
}

bool THolder::runsAny(int code, int kind) const {
  if (code < 0 || code > 255) return false;
  auto table = currentTable.lock();
  return table && table->runsAny(code, kind);
}

bool THolder::useTable(std::string id, int code, int kind) {
  if (code < 0 || code > 255) return false;
  auto table = findTable(id);
  if (!table) return false;
  KeyEventScope scope(*this);
  currentKeyCode = code;
  currentKeyKind = kind;
  return table->execute();
}

void THolder::changeTable(std::string id) {
  auto table = findTable(id);
  if (!table) return;
  secondPreviousTable = previousTable;
  previousTable = currentTable;
  currentTable = table;
}

std::string THolder::getCurrentGuideWord(int code, int kind) {
  if (code < 0 || code > 255) return std::string();
  KeyEventScope scope(*this);
  currentKeyCode = code;
  currentKeyKind = kind;
  auto table = currentTable.lock();
  return table ? table->getGuideWord() : std::string();
}

std::string THolder::getTableGuideWord(std::string id, int code, int kind) {
  if (code < 0 || code > 255) return std::string();
  auto table = findTable(id);
  if (!table) return std::string();
  KeyEventScope scope(*this);
  currentKeyCode = code;
  currentKeyKind = kind;
  return table->getGuideWord();
}

bool THolder::enterNestedUse(int maxDepth, long maxRuns) {
  // Refused attempts count too: an event of many usetables stops at the budget, not after
  // trying each of them once per run.
  if (nestedUseRuns >= maxRuns) return false;
  ++nestedUseRuns;
  if (nestedUseDepth >= maxDepth) return false;
  ++nestedUseDepth;
  return true;
}

std::string THolder::getCurrentTableId() {
  auto table = currentTable.lock();
  return table ? table->getId() : std::string();
}

std::string THolder::getSecondPreviousTableId() {
  auto table = secondPreviousTable.lock();
  return table ? table->getId() : std::string();
}

void THolder::holdKey(int trigger, int sent) {
  if (trigger < 0 || trigger > 255 || sent < 0 || sent > 255) return;
  heldKeys[trigger][sent] = true;
}

void THolder::setStatus(unsigned index, bool value) {
  if (index > kMaxStatusIndex) return;
  if (statusValues.size() < index + 1) statusValues.resize(index + 1, false);
  statusValues[index] = value;
}

bool THolder::getStatus(unsigned index) {
  if (index > kMaxStatusIndex) return false;
  if (statusValues.size() < index + 1) statusValues.resize(index + 1, false);
  return statusValues[index];
}

boost::weak_ptr<TWordItem> THolder::findWordItem(const std::string& id) {
  if (!words) return boost::weak_ptr<TWordItem>();
  return words->lookUpWord(id);
}

void THolder::releaseAllHeldKeys() {
  for (int sent = 0; sent < 256; ++sent) {
    bool held = false;
    for (auto& trigger : heldKeys) {
      held = held || trigger[sent];
      trigger[sent] = false;
    }
    if (held) sendKey(sent, true);
  }
}

}  // namespace Tsumiki
