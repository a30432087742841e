#include "items/set_status.h"

#include <boost/pointer_cast.hpp>

#include "items/value_status.h"

namespace Tsumiki {

void TSetStatus::addChild(boost::shared_ptr<TItem> child) {
  if (auto value = boost::dynamic_pointer_cast<TValueStatus>(child)) values.push_back(value);
}

bool TSetStatus::execute() {
  for (const auto& value : values) value->apply();
  return true;
}

}  // namespace Tsumiki
