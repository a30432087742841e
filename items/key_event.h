// Key events: a key (or every key, or "other"), an edge, and the actions to run.
#pragma once

#include <string>
#include <vector>

#include "items/item.h"

namespace Tsumiki {

enum DoOtherKeyMode { NotHandled = 0, ActionsDecide = 1, Handled = 2 };

// Element "keyevent". Attribute names and values are compared lower-cased.
class TKeyEvent : public TItem {
 public:
  static constexpr int AnyKey = 0;
  static constexpr int OtherKey = -1;

  void setAttribute(std::string name, std::string value) override;
  // Any item becomes an action, in document order.
  void addChild(boost::shared_ptr<TItem> child) override;
  // Outside a table the event filters on its code; the result follows "dootherkey".
  bool execute() override;
  // The first non-empty guide word of the actions.
  std::string getGuideWord() override;

  bool isAnyKey() const { return code == AnyKey; }
  bool isOther() const { return code == OtherKey; }
  bool firesOnUp() const { return isKeyUp == Up || isKeyUp == Both; }
  bool firesOnDown() const { return isKeyUp == Down || isKeyUp == Both; }
  int getCode() const { return code; }

 private:
  int code = AnyKey;
  int isKeyUp = Both;
  int doOtherKey = ActionsDecide;
  std::vector<boost::shared_ptr<TItem>> actions;
};

}  // namespace Tsumiki
