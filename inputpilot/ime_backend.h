// One way of reaching the focused application's input method.
#pragma once

#include <memory>
#include <string>

#include "inputpilot/typing/ime_mode.h"

namespace InputPilot {

// Every call acts on the input context that has the focus and waits at most about a second
// for the framework; failures are silent, as the exports report nothing.
class ImeBackend {
 public:
  virtual ~ImeBackend() = default;
  virtual const char* name() const = 0;
  virtual void setOpen(bool open) = 0;
  virtual void setMode(ImeMode mode) = 0;
  // True when typed romaji would be composed (the input method is open).
  virtual bool isComposing() = 0;
  // True when closing commits the composition rather than dropping it, so a character with
  // no romaji can be typed with the input method closed for a moment.
  virtual bool closingCommits() const = 0;
  // False once the connection to the framework has dropped (its daemon ended or restarted).
  virtual bool isConnected() = 0;
};

// The framework that runs now: fcitx5, then IBus; nullptr with the reason in `why` when none
// can be reached.
std::unique_ptr<ImeBackend> findImeBackend(std::string& why);

}  // namespace InputPilot
