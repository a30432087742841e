#include "conversion/send_ime_chars.h"

#include <cstddef>

#include "platform/desktop.h"
#include "text/sjis_char.h"

namespace Tsumiki {

void SendImeChars(std::string text) {
  // A lead byte with no byte after it is never delivered.
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t length = sjisCharLength(text[i]);
    if (i + length > text.size()) {
      text.pop_back();
      break;
    }
    i += length;
  }
  currentDesktop().sendImeChars(text);
}

}  // namespace Tsumiki
