/*
 * Shifts only bytes in 'A'..'Z', so bytes from 0x80 up stay unchanged.
 */
#include "text/ascii_case.h"

namespace Tsumiki {

std::string toLowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace Tsumiki
