#include "conversion/foreground_ime.h"

#include "items/text_rules.h"

namespace Tsumiki {

void TSetGlobalImeStatus::setAttribute(std::string name, std::string value) {
  if (toLowerAscii(name) != "status") return;
  std::string mode = toLowerAscii(value);
  if (mode == "on")
    status = ImeRequest::On;
  else if (mode == "off")
    status = ImeRequest::Off;
  else if (mode == "alphanumeric")
    status = ImeRequest::AlphaNumeric;
  else if (mode == "native")
    status = ImeRequest::Native;
}

bool TSetGlobalImeStatus::execute() {
  if (status) currentDesktop().setImeStatus(*status);
  return true;
}

void TInputGlobalIme::setAttribute(std::string name, std::string value) {
  if (toLowerAscii(name) == "input") input = value;
}

// One InputIme call for the whole text, empty or not: the library splits it into characters
// itself and sends nothing for an empty one.
bool TInputGlobalIme::execute() {
  currentDesktop().inputIme(input);
  return true;
}

}  // namespace Tsumiki
