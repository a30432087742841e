// The action that runs its actions only while its conditions hold.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "items/item.h"

namespace Tsumiki {

class TValueStatus;

// Element "executeif". valuestatus children are conditions, every other child an action.
class TExecuteIf : public TItem {
 public:
  void addChild(boost::shared_ptr<TItem> child) override;
  // Tests the conditions in order up to the first false one; runs the actions (their results
  // ignored) when all hold. Always handled.
  bool execute() override;
  // Empty when a condition fails; else the first non-empty guide word of the actions.
  std::string getGuideWord() override;

 private:
  bool conditionsHold();

  std::vector<boost::shared_ptr<TValueStatus>> conditions;
  std::vector<boost::shared_ptr<TItem>> actions;
};

}  // namespace Tsumiki
