#include "app/key_layout.h"

#include "items/status_display.h"

std::size_t keyLabelCount() { return Tsumiki::kKeyLabelCodes.size(); }

// Four rows of ten 60-pixel labels, 15 pixels apart: columns step by 61 pixels, 66 across the
// gap between the hands, and each row starts 5 pixels right of the one above. Then non-convert,
// space (80 wide), convert and return on the fifth row.
KeyLabelPlace keyLabelPlace(std::size_t index) {
  const int code = Tsumiki::kKeyLabelCodes[index];
  const int i = static_cast<int>(index);
  if (i < 40) {
    const int row = i / 10;
    const int column = i % 10;
    return {code, 5 + 5 * row + 61 * column + (column >= 5 ? 5 : 0), 3 + 15 * row, 60};
  }
  const int column = i - 40;
  return {code, 260 + 61 * column + (column >= 2 ? 20 : 0), 63, code == 0x20 ? 80 : 60};
}
