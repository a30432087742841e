#include "text/cp932.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "text/iconv_converter.h"
#include "text/packed_cp932.h"
#include "text/utf8_character.h"

namespace Tsumiki {
namespace {

std::optional<std::string> convert(const char* to, const char* from, const std::string& in) {
  TIconvConverter converter(to, from);
  std::string out;
  size_t consumed = 0;
  if (!converter.run(in, out, consumed)) return std::nullopt;
  return out;
}

// UTF-8 to CP932 one character at a time through a per-thread table of the characters met so
// far, each filled by iconv once: texts of many short lines (dictionary readings) convert far
// faster than through iconv as a whole. Only well-formed characters of the Basic Multilingual
// Plane are taken; on anything else it answers nothing and the caller asks iconv.
std::optional<std::string> utf8ToCp932Cached(const std::string& utf8) {
  // Per code point: 0 not yet known, kUnmappable, or the packed character.
  constexpr uint32_t kUnmappable = 1u << 30;
  thread_local std::unique_ptr<uint32_t[]> tableOwner;
  thread_local std::unique_ptr<TIconvConverter> converterOwner;
  if (!tableOwner) {
    tableOwner.reset(new uint32_t[0x10000]());
    converterOwner.reset(new TIconvConverter("CP932", "UTF-8"));
  }
  // Locals, so that the loop does not go through the thread-local wrappers per character.
  uint32_t* const table = tableOwner.get();
  TIconvConverter& converter = *converterOwner;
  // A CP932 character is never longer than its UTF-8 form.
  std::string out(utf8.size(), '\0');
  char* to = out.data();
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  while (p < end) {
    const unsigned char* start = p;
    if (*p < 0x80) {
      *to++ = static_cast<char>(*p++);  // ASCII stays as it is in CP932
      continue;
    }
    uint32_t code;
    const size_t length = decodeUtf8(p, static_cast<size_t>(end - p), code);
    if (length == 0 || code >= 0x10000) return std::nullopt;
    p += length;
    uint32_t& entry = table[code];
    if (entry == 0) {
      std::string converted;
      size_t consumed = 0;
      const uint32_t packed =
          converter.run(std::string(reinterpret_cast<const char*>(start), p - start), converted,
                        consumed)
              ? packCp932(converted)
              : 0;
      entry = packed ? packed : kUnmappable;
    }
    if (entry & kUnmappable) return std::nullopt;
    to = putPackedCp932(to, entry);
  }
  out.resize(static_cast<size_t>(to - out.data()));
  return out;
}

}  // namespace

char32_t windowsShiftJisForm(char32_t c) {
  switch (c) {
    case 0x301C:
      return 0xFF5E;  // wave dash
    case 0x2016:
      return 0x2225;  // double vertical line
    case 0x2212:
      return 0xFF0D;  // minus sign
    case 0x00A2:
      return 0xFFE0;  // cent sign
    case 0x00A3:
      return 0xFFE1;  // pound sign
    case 0x00AC:
      return 0xFFE2;  // not sign
    case 0x2014:
      return 0x2015;  // em dash
    default:
      return c;
  }
}

std::optional<std::string> cp932ToUtf8(const std::string& sjis) {
  return convert("UTF-8", "CP932", sjis);
}

std::optional<std::string> utf8ToCp932(const std::string& utf8) {
  if (auto fast = utf8ToCp932Cached(utf8)) return fast;
  return convert("CP932", "UTF-8", utf8);
}

std::optional<std::string> eucJpToCp932(const std::string& euc) {
  return convert("CP932", "EUC-JP-MS", euc);
}

std::string cp932ToUtf8Escaped(const std::string& sjis) {
  std::string out;
  std::string rest = sjis;
  while (true) {
    TIconvConverter converter("UTF-8", "CP932");
    size_t consumed = 0;
    if (converter.run(rest, out, consumed)) return out;
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(rest[consumed]));
    out += escape;
    rest.erase(0, consumed + 1);
  }
}

}  // namespace Tsumiki
