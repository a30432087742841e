#include "items/execute_if.h"

#include <boost/pointer_cast.hpp>

#include "items/value_status.h"

namespace Tsumiki {

void TExecuteIf::addChild(boost::shared_ptr<TItem> child) {
  if (auto condition = boost::dynamic_pointer_cast<TValueStatus>(child)) {
    conditions.push_back(condition);
  } else {
    actions.push_back(child);
  }
}

bool TExecuteIf::conditionsHold() {
  for (const auto& condition : conditions) {
    if (!condition->test()) return false;
  }
  return true;
}

bool TExecuteIf::execute() {
  if (conditionsHold()) {
    for (const auto& action : actions) action->execute();
  }
  return true;
}

std::string TExecuteIf::getGuideWord() {
  if (!conditionsHold()) return std::string();
  for (const auto& action : actions) {
    std::string word = action->getGuideWord();
    if (!word.empty()) return word;
  }
  return std::string();
}

}  // namespace Tsumiki
