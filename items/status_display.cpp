/*
 * Renders status values and key codes as plain text, keeping no state of its own.
 */
#include "items/status_display.h"

#include <cstdio>

#include "items/holder.h"

namespace Tsumiki {

std::string statusDigits(THolder& holder) {
  std::string digits;
  const unsigned count = holder.statusCount();
  for (unsigned index = 0; index < count; ++index) digits += holder.getStatus(index) ? '1' : '0';
  return digits;
}

std::string keyCodeText(int code) {
  char text[16];
  // A code of -1 gives "0xffffffff", which fits with its terminator.
  std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(code));
  return text;
}

}  // namespace Tsumiki
