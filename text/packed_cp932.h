// A CP932 character of one or two bytes packed in 32 bits, for tables of characters met so far.
#pragma once

#include <cstdint>
#include <string>

namespace Tsumiki {

// Set in every packed character; the bits below bit 29 hold the length (bits 16-17) and the
// bytes. Tables use bits 29 and 30 for their own marks.
constexpr uint32_t kPackedCp932 = 1u << 31;

// `sjis` as kPackedCp932 | length << 16 | bytes; 0 when it is not one or two bytes long.
inline uint32_t packCp932(const std::string& sjis) {
  if (sjis.empty() || sjis.size() > 2) return 0;
  uint32_t bytes = static_cast<unsigned char>(sjis[0]);
  if (sjis.size() == 2) bytes = bytes << 8 | static_cast<unsigned char>(sjis[1]);
  return kPackedCp932 | static_cast<uint32_t>(sjis.size()) << 16 | bytes;
}

// Writes the character packed in `packed` at `to`; the position after it.
inline char* putPackedCp932(char* to, uint32_t packed) {
  if ((packed >> 16 & 3) == 2) *to++ = static_cast<char>(packed >> 8 & 0xFF);
  *to++ = static_cast<char>(packed & 0xFF);
  return to;
}

}  // namespace Tsumiki
