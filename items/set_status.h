// The action that writes status values.
#pragma once

#include <boost/shared_ptr.hpp>
#include <vector>

#include "items/item.h"

namespace Tsumiki {

class TValueStatus;

// Element "setstatus". Keeps its valuestatus children and ignores anything else.
class TSetStatus : public TItem {
 public:
  void addChild(boost::shared_ptr<TItem> child) override;
  // Applies every valuestatus in document order; always handled.
  bool execute() override;

 private:
  std::vector<boost::shared_ptr<TValueStatus>> values;
};

}  // namespace Tsumiki
