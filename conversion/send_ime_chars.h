// Delivery of committed text to the application that has the keyboard focus.
#pragma once

#include <string>

namespace Tsumiki {

// Types Shift_JIS `text` into the focused window through the current desktop backend, as one
// call (also for an empty text); returns after the whole text was handed over. Nothing is
// reported when no window has the focus.
void SendImeChars(std::string text);

}  // namespace Tsumiki
