#include "items/value_status.h"

#include <boost/pointer_cast.hpp>

#include "items/holder.h"
#include "items/text_rules.h"
#include "items/word_lookup.h"

namespace Tsumiki {

void TValueStatus::setHolder(boost::shared_ptr<THolder> holder) {
  TItem::setHolder(holder);
  if (holder) word = holder->findWordItem("");
}

void TValueStatus::setAttribute(std::string name, std::string value) {
  name = toLowerAscii(name);
  const std::string lowered = toLowerAscii(value);
  if (name == "name") {
    if (lowered == "all") {
      statusNumber = StatusAll;
    } else if (lowered == "headwordexists") {
      statusNumber = StatusHeadwordExists;
    } else if (lowered == "currentequalsecondfromlasttime") {
      statusNumber = StatusCurrentEqualsSecondFromLastTime;
    } else {
      auto number = readDecimal(value);
      if (!number || *number < StatusCurrentEqualsSecondFromLastTime ||
          (*number >= 0 && static_cast<unsigned>(*number) > THolder::kMaxStatusIndex)) {
        return;  // unreadable: keep what was there
      }
      statusNumber = *number;
    }
    hasNumber = true;
  } else if (name == "value") {
    if (auto flag = readBool(lowered)) {
      expectedValue = *flag;
      hasValue = true;
    }
  }
}

void TValueStatus::addChild(boost::shared_ptr<TItem> child) {
  if (auto condition = boost::dynamic_pointer_cast<TValueStatus>(child)) {
    subConditions.push_back(condition);
  }
}

void TValueStatus::apply() {
  if (!hasNumber || !hasValue) return;
  auto root = lockHolder();
  if (!root) return;
  if (statusNumber >= 0) {
    root->setStatus(static_cast<unsigned>(statusNumber), expectedValue);
  } else if (statusNumber == StatusAll) {
    for (unsigned index = 0; index < root->statusCount(); ++index) {
      root->setStatus(index, expectedValue);
    }
  }
}

bool TValueStatus::ownResult(THolder& root) {
  if (!hasNumber) return false;
  if (statusNumber == StatusCurrentEqualsSecondFromLastTime) {
    return root.getCurrentTableId() == root.getSecondPreviousTableId();
  }
  if (!hasValue) return false;
  switch (statusNumber) {
    case StatusHeadwordExists: {
      auto composition = word.lock();
      return composition && composition->hasHeadword() == expectedValue;
    }
    case StatusAll:
      for (unsigned index = 0; index < root.statusCount(); ++index) {
        if (root.getStatus(index) != expectedValue) return false;
      }
      return true;
    default:
      return root.getStatus(static_cast<unsigned>(statusNumber)) == expectedValue;
  }
}

bool TValueStatus::test() {
  auto root = lockHolder();
  if (!root || !ownResult(*root)) return false;
  if (subConditions.empty()) return true;
  bool any = false;
  for (const auto& condition : subConditions) any = condition->test() || any;
  return any;
}

}  // namespace Tsumiki
