#include "text/cp932.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "text/iconv_converter.h"
#include "text/packed_cp932.h"
#include "text/utf8_character.h"

namespace Tsumiki {
namespace {

enum class Direction { ToUtf8, ToCp932, EucJpToCp932, Count };

struct DirectionNames {
  const char* to;
  const char* from;
};
constexpr DirectionNames kNames[] = {
    {"UTF-8", "CP932"}, {"CP932", "UTF-8"}, {"CP932", "EUC-JP-MS"}};

// This thread's converter for `direction`, opened at its first use and kept (labels are drawn
// and texts committed a key at a time); null while it cannot be opened (no descriptor left),
// which is said once on stderr and tried again at the next use.
TIconvConverter* converter(Direction direction) {
  thread_local std::unique_ptr<TIconvConverter> open[static_cast<int>(Direction::Count)];
  static std::atomic<bool> said[static_cast<int>(Direction::Count)];
  const int index = static_cast<int>(direction);
  std::unique_ptr<TIconvConverter>& slot = open[index];
  if (slot && slot->isOpen()) return slot.get();
  errno = 0;
  slot = std::make_unique<TIconvConverter>(kNames[index].to, kNames[index].from);
  if (slot->isOpen()) return slot.get();
  const int error = errno;
  slot.reset();
  if (!said[index].exchange(true))
    std::fprintf(stderr, "tsumiki: cannot open the text converter from %s to %s: %s\n",
                 kNames[index].from, kNames[index].to, error ? std::strerror(error) : "not known");
  return nullptr;
}

std::optional<std::string> convert(Direction direction, const std::string& in) {
  TIconvConverter* open = converter(direction);
  std::string out;
  size_t consumed = 0;
  if (!open || !open->run(in, out, consumed)) return std::nullopt;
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
  // Without a converter nothing is known, and nothing may be noted as unmappable.
  TIconvConverter* const open = converter(Direction::ToCp932);
  if (!open) return std::nullopt;
  if (!tableOwner) tableOwner.reset(new uint32_t[0x10000]());
  // Locals, so that the loop does not go through the thread-local wrappers per character.
  uint32_t* const table = tableOwner.get();
  TIconvConverter& converter = *open;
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
  return convert(Direction::ToUtf8, sjis);
}

std::optional<std::string> utf8ToCp932(const std::string& utf8) {
  if (auto fast = utf8ToCp932Cached(utf8)) return fast;
  return convert(Direction::ToCp932, utf8);
}

std::optional<std::string> eucJpToCp932(const std::string& euc) {
  return convert(Direction::EucJpToCp932, euc);
}

std::string cp932ToUtf8Escaped(const std::string& sjis) {
  std::string out;
  TIconvConverter* open = converter(Direction::ToUtf8);
  auto escape = [&out](unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02x", byte);
    out += text;
  };
  if (!open) {
    // Nothing converts: ASCII as it is, every other byte escaped.
    for (unsigned char byte : sjis) {
      if (byte < 0x80) {
        out += static_cast<char>(byte);
      } else {
        escape(byte);
      }
    }
    return out;
  }
  // Each round converts up to a byte that does not convert and escapes that byte.
  for (size_t from = 0; from < sjis.size();) {
    size_t consumed = 0;
    if (open->run(sjis.substr(from), out, consumed)) break;
    escape(static_cast<unsigned char>(sjis[from + consumed]));
    from += consumed + 1;
  }
  return out;
}

}  // namespace Tsumiki
