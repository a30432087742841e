#include "conversion/send_ime_chars.h"

#include <cstddef>

#include "platform/desktop.h"

namespace Tsumiki {

void SendImeChars(std::string text) {
  // A lead byte (0x80 and up) with no byte after it is never delivered.
  std::size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) {
      if (i + 1 == text.size()) {
        text.pop_back();
        break;
      }
      i += 2;
    } else {
      i += 1;
    }
  }
  currentDesktop().sendImeChars(text);
}

}  // namespace Tsumiki
