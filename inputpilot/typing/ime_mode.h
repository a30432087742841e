// The two modes of a Japanese input method that the tool switches between.
#pragma once

namespace InputPilot {

enum class ImeMode { AlphaNumeric, Native };

}  // namespace InputPilot
