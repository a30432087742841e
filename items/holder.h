// The root item and run-time context of the whole tree.
#pragma once

#include <array>
#include <bitset>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <map>
#include <string>
#include <vector>

#include "items/item.h"

namespace Tsumiki {

class TTable;
class TWordItem;
class TWordLookup;

// Element "configuration". Owns the key tables and the lookup of candidate-word items; refers
// to the current table and the two before it only weakly. Used on the GUI thread only; nothing
// throws.
class THolder : public TItem {
 public:
  // Status indexes beyond this are refused (treated as unreadable), so a stray number cannot
  // grow the status values to billions of entries.
  static constexpr unsigned kMaxStatusIndex = 4095;

  // Without a lookup the tree keeps no candidate-word items.
  THolder();
  explicit THolder(boost::shared_ptr<TWordLookup> words);
  ~THolder() override;

  // Registers tables (first id wins; the last "normal"/"Normal" becomes current) and hands
  // candidate-word items to the lookup; drops anything else.
  void addChild(boost::shared_ptr<TItem> child) override;

  // One key event: records it, releases keys held for it on Up/Both, runs the current table.
  // False for a code outside 0..255 or when there is no current table.
  bool handleKey(int code, int kind);
  // Whether handleKey(code, kind) would run anything of the tree now (it may release keys
  // held for the key either way): when not, the tree answers as before it.
  bool runsAny(int code, int kind) const;
  bool useTable(std::string id, int code, int kind);
  void changeTable(std::string id);
  std::string getCurrentGuideWord(int code, int kind);
  std::string getTableGuideWord(std::string id, int code, int kind);
  // Ids of the current and second previous tables; "" when there is none.
  std::string getCurrentTableId();
  std::string getSecondPreviousTableId();

  void holdKey(int trigger, int sent);
  void setStatus(unsigned index, bool value);
  bool getStatus(unsigned index);
  unsigned statusCount() const { return static_cast<unsigned>(statusValues.size()); }

  // The candidate-word item that an idref of `id` reaches: never empty, but for a tree
  // without a lookup.
  boost::weak_ptr<TWordItem> findWordItem(const std::string& id);

  // The usetable budget of the key event or guide-word query in progress: handleKey and
  // getCurrentGuideWord each start one, and so do useTable and getTableGuideWord when called
  // outside both. enterNestedUse counts one attempt and answers false when the run would go
  // deeper than `maxDepth` or when `maxRuns` attempts were made already; each true is paired
  // with a leaveNestedUse.
  bool enterNestedUse(int maxDepth, long maxRuns);
  void leaveNestedUse() { --nestedUseDepth; }

  int getCurrentKeyCode() const { return currentKeyCode; }
  int getCurrentKeyKind() const { return currentKeyKind; }

  // Saves what the candidate-word items learnt, now. False when some words did not reach their
  // files: the tree keeps them, and saves again when it is released.
  bool saveLearning();

  // Sends a key-up for every key still held on behalf of any trigger (at shutdown, so no key
  // stays stuck on the desktop).
  void releaseAllHeldKeys();

 private:
  boost::shared_ptr<TTable> findTable(const std::string& id) const;
  class KeyEventScope;

  boost::shared_ptr<TWordLookup> words;
  std::map<std::string, boost::shared_ptr<TTable>> tables;
  // Start tables whose id is already taken in `tables`: kept alive here, because the current
  // table is only a weak reference and nothing else would own them.
  std::vector<boost::shared_ptr<TTable>> shadowedTables;
  std::vector<bool> statusValues;
  boost::weak_ptr<TTable> currentTable;
  boost::weak_ptr<TTable> previousTable;
  boost::weak_ptr<TTable> secondPreviousTable;
  std::array<std::bitset<256>, 256> heldKeys;  // heldKeys[trigger][sent]
  int currentKeyCode = 0;
  int currentKeyKind = Down;
  bool inKeyEvent = false;
  int nestedUseDepth = 0;
  long nestedUseRuns = 0;
};

}  // namespace Tsumiki
