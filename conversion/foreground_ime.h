// Actions on the input method of the focused application, carried out by the desktop backend
// (InputPilot in the program). Both always report the key handled.
#pragma once

#include <optional>
#include <string>

#include "items/item.h"
#include "platform/desktop.h"

namespace Tsumiki {

// Element "setglobalimestatus": "status" is on, off, alphanumeric or native, in any letter
// case; any other value keeps the mode it had, and without one the action does nothing.
class TSetGlobalImeStatus : public TItem {
 public:
  void setAttribute(std::string name, std::string value) override;
  bool execute() override;

 private:
  std::optional<ImeRequest> status;  // none until a valid "status" is read
};

// Element "inputglobalime": "input" (Shift_JIS, kept as written) goes into the composition of
// the focused application's input method, in one request; an empty text reaches nothing.
class TInputGlobalIme : public TItem {
 public:
  void setAttribute(std::string name, std::string value) override;
  bool execute() override;

 private:
  std::string input;
};

}  // namespace Tsumiki
