// The annotations of SKK dictionary candidates ("candidate;note").
#pragma once

#include <string>

namespace Tsumiki {

// Removes the SKK annotation from the candidates of every entry line of Shift_JIS dictionary
// text: from a ";" to the "/" that ends its candidate. Comment lines and readings stay.
void dropAnnotations(std::string& sjis);

}  // namespace Tsumiki
