// One status value (or a built-in fact) with a boolean: what setstatus writes and what
// executeif tests.
#pragma once

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "items/item.h"

namespace Tsumiki {

class TWordItem;

// Element "valuestatus". Attribute names and values are compared lower-cased. Among actions
// it does nothing (the TItem defaults).
//
// A valuestatus acts only once it has both a readable "name" and a readable "value"
// ("currentequalsecondfromlasttime" needs no value): until then apply writes nothing and
// test answers false. A status number above THolder::kMaxStatusIndex, or a negative one
// other than the three codes, is unreadable.
class TValueStatus : public TItem {
 public:
  static constexpr std::int32_t StatusAll = -1;
  static constexpr std::int32_t StatusHeadwordExists = -2;
  static constexpr std::int32_t StatusCurrentEqualsSecondFromLastTime = -3;

  // Also fixes, once, the composition that "headwordexists" asks.
  void setHolder(boost::shared_ptr<THolder> holder) override;
  void setAttribute(std::string name, std::string value) override;
  // Only valuestatus children are kept, as sub-conditions.
  void addChild(boost::shared_ptr<TItem> child) override;

  // Writes the described value; sub-conditions play no part.
  void apply();
  // Own condition, and (when there are sub-conditions) at least one of them; every
  // sub-condition is tested. "all" holds when every existing status equals the value
  // (also when there is none).
  bool test();

 private:
  bool ownResult(THolder& root);

  std::int32_t statusNumber = 0;
  bool expectedValue = false;
  std::vector<boost::shared_ptr<TValueStatus>> subConditions;
  boost::weak_ptr<TWordItem> word;
  bool hasNumber = false;
  bool hasValue = false;
};

}  // namespace Tsumiki
