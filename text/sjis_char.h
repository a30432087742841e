// The one rule by which the system splits Shift_JIS text into characters.
#pragma once

#include <cstddef>

namespace Tsumiki {

// A byte of 0x80 or above (half-width katakana included) leads a two-byte character and takes
// the byte after it along, whatever that is; any other byte is a character by itself. Looser
// than Shift_JIS itself (notShiftJisReason checks files by the real ranges), it never splits a
// character and never lets a "/" or LF inside one end a field.
constexpr bool isSjisLeadByte(unsigned char byte) { return byte >= 0x80; }
constexpr bool isSjisLeadByte(char byte) {
  return isSjisLeadByte(static_cast<unsigned char>(byte));
}

// The length in bytes of the character that starts with `byte`: 1 or 2.
constexpr size_t sjisCharLength(unsigned char byte) { return isSjisLeadByte(byte) ? 2 : 1; }
constexpr size_t sjisCharLength(char byte) {
  return sjisCharLength(static_cast<unsigned char>(byte));
}

}  // namespace Tsumiki
