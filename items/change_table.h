// The action that makes another key table current.
#pragma once

#include <string>

#include "items/item.h"

namespace Tsumiki {

// Element "changetable". The table is looked up by "idref" each time; an unknown id changes
// nothing. Always handled; no guide word.
class TChangeTable : public TItem {
 public:
  void setAttribute(std::string name, std::string value) override;
  bool execute() override;

 private:
  std::string idref;
};

}  // namespace Tsumiki
