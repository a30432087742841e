// One character of UTF-8 text, decoded and encoded by the rules of RFC 3629.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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

// Writes the code point `code` (at most U+10FFFF, no surrogate) as UTF-8 at `out`, which has
// room for four bytes; the number of bytes written.
inline size_t encodeUtf8(uint32_t code, char* out) {
  if (code < 0x80) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<char>(0xC0 | code >> 6);
    out[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = static_cast<char>(0xE0 | code >> 12);
    out[1] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out[2] = static_cast<char>(0x80 | (code & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | code >> 18);
  out[1] = static_cast<char>(0x80 | (code >> 12 & 0x3F));
  out[2] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
  out[3] = static_cast<char>(0x80 | (code & 0x3F));
  return 4;
}

inline void appendUtf8(std::string& out, uint32_t code) {
  char bytes[4];
  out.append(bytes, encodeUtf8(code, bytes));
}

}  // namespace Tsumiki
