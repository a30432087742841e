// Actions that show or hide the program's own windows. They reach the windows through the
// current desktop, so the item model stays free of the window toolkit.
#pragma once

#include "items/item.h"

namespace Tsumiki {

// Element "showframe": shows the main status window. No attributes; always handled.
class TShowFrame : public TItem {
 public:
  bool execute() override;
};

// Element "hideframe": hides the main status window. No attributes; always handled.
class THideFrame : public TItem {
 public:
  bool execute() override;
};

// Element "showregistframe": opens another word registration window, as the menu's
// "&Regist Word" does. No attributes; always handled.
class TShowRegistFrame : public TItem {
 public:
  bool execute() override;
};

}  // namespace Tsumiki
