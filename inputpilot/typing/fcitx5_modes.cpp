#include "inputpilot/typing/fcitx5_modes.h"

namespace InputPilot {

std::vector<std::string> fcitx5ModeActions(const std::string& engine, ImeMode mode) {
  bool alpha = mode == ImeMode::AlphaNumeric;
  if (engine == "anthy")
    return {alpha ? "anthy-input-mode-wide-latin" : "anthy-input-mode-hiragana"};
  // mozc's two alphanumeric actions have been seen doing each other's job: try both, the
  // label read back tells which one worked.
  if (engine == "mozc")
    return alpha ? std::vector<std::string>{"mozc-mode-alpha_half", "mozc-mode-alpha_full"}
                 : std::vector<std::string>{"mozc-mode-hiragana"};
  return {};
}

}  // namespace InputPilot
