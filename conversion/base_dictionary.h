// The common base of dictionary items.
#pragma once

#include <string>
#include <vector>

#include "items/item.h"

namespace Tsumiki {

// A dictionary nested in a candidate-word item: maps a reading to its candidate words.
// Owned through shared pointers by the item tree; used on the GUI thread only.
class TBaseDictionary : public TItem {
 public:
  ~TBaseDictionary() override;

  // The candidates for exactly `reading` (no prefix match), in the dictionary's order;
  // empty when it is unknown. Changes nothing.
  virtual std::vector<std::string> search(std::string reading) = 0;

  const std::string& getLocale() const { return locale; }

 protected:
  std::string locale;
};

}  // namespace Tsumiki
