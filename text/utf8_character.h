// One character of UTF-8 text, decoded by the rules of RFC 3629.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Tsumiki {

// The length of the well-formed UTF-8 character of two to four bytes at `p` (at most `left`
// bytes) and its code point in `code`; 0 when there is none (ASCII, a stray continuation byte,
// a cut sequence, an overlong form, a surrogate or a code point beyond U+10FFFF).
inline size_t decodeUtf8(const unsigned char* p, size_t left, uint32_t& code) {
  auto continuation = [&](size_t k) { return k < left && (p[k] & 0xC0) == 0x80; };
  if ((p[0] & 0xE0) == 0xC0 && continuation(1)) {
    code = (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
    return code >= 0x80 ? 2 : 0;
  }
  if ((p[0] & 0xF0) == 0xE0 && continuation(1) && continuation(2)) {
    code = (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
    return code >= 0x800 && (code < 0xD800 || code > 0xDFFF) ? 3 : 0;
  }
  if ((p[0] & 0xF8) == 0xF0 && continuation(1) && continuation(2) && continuation(3)) {
    code = (p[0] & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
    return code >= 0x10000 && code <= 0x10FFFF ? 4 : 0;
  }
  return 0;
}

}  // namespace Tsumiki
