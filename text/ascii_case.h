// Letter case of ASCII text, whatever the encoding of the bytes beyond it.
#pragma once

#include <string>

namespace Tsumiki {

// ASCII letters lower-cased byte by byte (C locale). A Shift_JIS trail byte in 'A'..'Z' is
// lowered too, so use the result for comparing and keep the original where the text matters.
std::string toLowerAscii(std::string text);

}  // namespace Tsumiki
