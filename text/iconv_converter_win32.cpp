// The converter on Windows: CP932 through the system's code page 932 (MultiByteToWideChar,
// WideCharToMultiByte), read into tables once, and made to answer as the Linux build's iconv
// does: 0x80 is no character, no best-fit guesses, and JIS X 0208's Unicode forms that
// Linux tools write (wave dash, minus sign, ...) take the Windows look-alike's code. EUC-JP as
// Microsoft extends it is computed (eucjp_ms.cpp), since Windows has no converter for it.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>

#include "text/eucjp_ms.h"
#include "text/iconv_converter.h"
#include "text/utf8_character.h"

namespace Tsumiki {
namespace {

enum class TPair { None, Cp932ToUtf8, Utf8ToCp932, EucJpMsToCp932 };

TPair pairNamed(const char* to, const char* from) {
  auto is = [](const char* name, const char* want) { return std::strcmp(name, want) == 0; };
  if (is(from, "CP932") && is(to, "UTF-8")) return TPair::Cp932ToUtf8;
  if (is(from, "UTF-8") && is(to, "CP932")) return TPair::Utf8ToCp932;
  if (is(from, "EUC-JP-MS") && is(to, "CP932")) return TPair::EucJpMsToCp932;
  return TPair::None;
}

// Entries are filled as characters are met (asking Windows for all 128,000 at the start would
// cost more than most conversions); two threads filling one entry write the same value.
constexpr uint32_t kKnown = 1u << 31;
constexpr uint32_t kNone = 1u << 30;  // no character (decoding), no CP932 form (encoding)

struct TCp932Tables {
  bool lead[256];
  uint32_t single[256];                   // kKnown | code point, or kNone
  std::atomic<uint32_t> pair[0x10000];    // lead << 8 | trail: 0, or kKnown | code point, kNone
  std::atomic<uint32_t> encode[0x10000];  // 0, or kKnown | CP932 code (below 0x100: one byte)
};

const TCp932Tables& cp932() {
  static std::unique_ptr<TCp932Tables> tables;
  static std::once_flag once;
  std::call_once(once, [] {
    auto t = std::make_unique<TCp932Tables>();
    for (unsigned b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      t->lead[b] = IsDBCSLeadByteEx(932, static_cast<BYTE>(b)) != 0;
      wchar_t wide = 0;
      t->single[b] = !t->lead[b] && b != 0x80 &&
                             MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, &byte, 1, &wide, 1) == 1
                         ? kKnown | static_cast<uint32_t>(wide)
                         : kNone;
    }
    for (auto& entry : t->pair) entry.store(0, std::memory_order_relaxed);
    for (auto& entry : t->encode) entry.store(0, std::memory_order_relaxed);
    tables = std::move(t);
  });
  return *tables;
}

uint32_t pairEntry(const TCp932Tables& t, unsigned code) {
  std::atomic<uint32_t>& entry = const_cast<std::atomic<uint32_t>&>(t.pair[code]);
  uint32_t value = entry.load(std::memory_order_relaxed);
  if (value) return value;
  const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  wchar_t wide[2];
  value = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes, 2, wide, 2) == 1
              ? kKnown | static_cast<uint32_t>(wide[0])
              : kNone;
  entry.store(value, std::memory_order_relaxed);
  return value;
}

uint32_t encodeEntry(const TCp932Tables& t, uint32_t c) {
  std::atomic<uint32_t>& entry = const_cast<std::atomic<uint32_t>&>(t.encode[c]);
  uint32_t value = entry.load(std::memory_order_relaxed);
  if (value) return value;
  // JIS X 0208's Unicode forms (as Linux tools write them) take the codes of their look-alikes.
  static const struct {
    uint16_t unicode, sjis;
  } lookAlikes[] = {{0x00A2, 0x8191}, {0x00A3, 0x8192}, {0x00A5, 0x5C},
                    {0x00AC, 0x81CA}, {0x2014, 0x815C}, {0x2016, 0x8161},
                    {0x203E, 0x7E},   {0x2212, 0x817C}, {0x301C, 0x8160}};
  value = kNone;
  if (c >= 0xD800 && c <= 0xDFFF) {
  } else if (c == 0x80 || (c >= 0xF8F0 && c <= 0xF8F3)) {
    // Windows' own table has these; the Linux build's has not, and the two must agree.
  } else if (const auto* l = std::find_if(std::begin(lookAlikes), std::end(lookAlikes),
                                          [c](const auto& l) { return l.unicode == c; });
             l != std::end(lookAlikes)) {
    value = kKnown | l->sjis;
  } else {
    const wchar_t wide = static_cast<wchar_t>(c);
    char bytes[4];
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes, sizeof bytes,
                                      nullptr, &usedDefault);
    if (!usedDefault && n == 1) value = kKnown | static_cast<unsigned char>(bytes[0]);
    if (!usedDefault && n == 2)
      value =
          kKnown | static_cast<unsigned char>(bytes[0]) << 8 | static_cast<unsigned char>(bytes[1]);
  }
  entry.store(value, std::memory_order_relaxed);
  return value;
}

// One CP932 character at `p` (`left` bytes): its length and code point, or 0 when it is none.
size_t decodeCp932(const TCp932Tables& t, const unsigned char* p, size_t left, char16_t& code) {
  uint32_t entry;
  size_t length = 1;
  if (!t.lead[p[0]]) {
    entry = t.single[p[0]];
  } else {
    if (left < 2) return 0;
    entry = pairEntry(t, p[0] << 8 | p[1]);
    length = 2;
  }
  if (entry & kNone) return 0;
  code = static_cast<char16_t>(entry & 0xFFFF);
  return length;
}

// Converts the character at `p`; its length, or 0 when it does not convert.
size_t convertOne(TPair pair, const unsigned char* p, size_t left, std::string& out) {
  switch (pair) {
    case TPair::Cp932ToUtf8: {
      char16_t code;
      const size_t length = decodeCp932(cp932(), p, left, code);
      if (length) appendUtf8(out, code);
      return length;
    }
    case TPair::Utf8ToCp932: {
      uint32_t code = p[0];
      const size_t length = p[0] < 0x80 ? 1 : decodeUtf8(p, left, code);
      if (length == 0 || code >= 0x10000) return 0;
      const uint32_t entry = encodeEntry(cp932(), code);
      if (entry & kNone) return 0;
      const uint32_t sjis = entry & 0xFFFF;
      if (sjis > 0xFF) out += static_cast<char>(sjis >> 8);
      out += static_cast<char>(sjis & 0xFF);
      return length;
    }
    case TPair::EucJpMsToCp932: {
      const size_t length = eucJpMsCharacterLength(p[0]);
      if (length == 0 || length > left) return 0;
      const std::string sjis = eucJpMsCharacterToCp932(reinterpret_cast<const char*>(p), length);
      if (sjis.empty()) return 0;
      out += sjis;
      return length;
    }
    default:
      return 0;
  }
}

}  // namespace

TIconvConverter::TIconvConverter(const char* to, const char* from)
    : cd(reinterpret_cast<void*>(static_cast<uintptr_t>(pairNamed(to, from)))) {}

TIconvConverter::~TIconvConverter() = default;

bool TIconvConverter::isOpen() const {
  return static_cast<TPair>(reinterpret_cast<uintptr_t>(cd)) != TPair::None;
}

bool TIconvConverter::run(const std::string& in, std::string& out, size_t& consumed) {
  consumed = 0;
  const auto pair = static_cast<TPair>(reinterpret_cast<uintptr_t>(cd));
  if (pair == TPair::None) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  while (consumed < in.size()) {
    const size_t length = convertOne(pair, p + consumed, in.size() - consumed, out);
    if (length == 0) return false;
    consumed += length;
  }
  return true;
}

std::string TIconvConverter::one(const char* bytes, size_t length) {
  const auto pair = static_cast<TPair>(reinterpret_cast<uintptr_t>(cd));
  std::string out;
  if (length == 0 ||
      convertOne(pair, reinterpret_cast<const unsigned char*>(bytes), length, out) != length)
    return std::string();
  return out;
}

}  // namespace Tsumiki
