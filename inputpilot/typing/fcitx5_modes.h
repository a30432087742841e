// How fcitx5's Japanese engines are put into a mode: the status actions each one offers.
#pragma once

#include <string>
#include <vector>

#include "inputpilot/typing/ime_mode.h"

namespace InputPilot {

// The status actions that set `mode` in `engine` (an fcitx5 input method name), in the order
// to try; empty for an engine whose modes are unknown.
std::vector<std::string> fcitx5ModeActions(const std::string& engine, ImeMode mode);

}  // namespace InputPilot
