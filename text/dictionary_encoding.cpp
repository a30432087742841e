/*
 * Turns the bytes of a dictionary into Shift_JIS in a single pass, copying ASCII directly and
 * looking every other character up in a table that iconv fills as characters are met. The tables
 * and converters live for one call, so calls share no state. A table entry also remembers failure,
 * and its flag bits decide whether the loop writes the character, counts it as left out or counts
 * its byte as invalid. Output goes through a raw pointer into a buffer sized beforehand, which is
 * cut to the written length at the end.
 */
#include "text/dictionary_encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "text/ascii_case.h"
#include "text/cp932.h"
#include "text/eucjp_ms.h"
#include "text/iconv_converter.h"
#include "text/packed_cp932.h"
#include "text/utf8_character.h"

namespace Tsumiki {
namespace {

// Per character: kNone not yet looked up, kInvalid no character of the encoding, kNoForm no
// Shift_JIS form, else the packed character (kKnown set).
constexpr uint32_t kNone = 0, kKnown = kPackedCp932, kInvalid = 1u << 30, kNoForm = 1u << 29;

// A zero from packCp932 becomes kNoForm, since zero is kNone and would have the character looked
// up again each time.
uint32_t entryFor(const std::string& sjis) {
  const uint32_t packed = packCp932(sjis);
  return packed ? packed : kNoForm;
}

long lineAt(std::string_view bytes, size_t position) {
  return 1 + static_cast<long>(std::count(bytes.begin(), bytes.begin() + position, '\n'));
}

// Counts one character that did not convert.
void miss(TTranscoded& result, std::string_view bytes, size_t position, bool invalid) {
  size_t& count = invalid ? result.invalid : result.leftOut;
  long& line = invalid ? result.firstInvalidLine : result.firstLeftOutLine;
  // The line is worked out for the first miss only, because lineAt counts newlines from the start
  // of the text.
  if (count++ == 0) line = lineAt(bytes, position);
}

TTranscoded fromEucJp(std::string_view bytes) {
  TIconvConverter toSjis("CP932", "EUC-JP-MS");
  // Two-byte characters by table, filled as they are met; three-byte ones (JIS X 0212) are rare.
  std::vector<uint32_t> table(0x10000, kNone);
  auto lookUp = [&](const char* at, size_t length) {
    std::string sjis = toSjis.one(at, length);
    // An empty result alone does not tell a valid character without a Shift_JIS form from junk,
    // hence the second test below.
    if (!sjis.empty()) return entryFor(sjis);
    // A character without a Shift_JIS form, or junk.
    return isEucJpMsText(at, length) ? kNoForm : kInvalid;
  };
  TTranscoded result;
  // No Shift_JIS character is longer than its EUC-JP form.
  result.text.resize(bytes.size());
  char* to = result.text.data();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      *to++ = static_cast<char>(c);
      ++i;
      continue;
    }
    size_t length = c == 0x8F ? 3 : 2;
    // At the end of the text a character may be cut short: a lone last byte gets length 1 and ends
    // up as kInvalid, without p[i + 1] being read.
    if (i + length > n) length = n - i;
    uint32_t entry;
    if (length == 2) {
      // Both bytes form the index: A4 A2 (あ) uses entry 0xA4A2, which then holds the packed 82 A0.
      uint32_t& cached = table[c << 8 | p[i + 1]];
      if (cached == kNone) cached = lookUp(bytes.data() + i, 2);
      entry = cached;
    } else {
      entry = length == 3 ? lookUp(bytes.data() + i, 3) : kInvalid;
    }
    if (entry & kKnown) {
      to = putPackedCp932(to, entry);
      i += length;
    } else if (entry & kNoForm) {
      miss(result, bytes, i, false);
      // The character is well formed, so all its bytes are skipped; stepping one byte would read
      // its tail as another character.
      i += length;
    } else {
      miss(result, bytes, i, true);
      ++i;  // the next byte may start a character
    }
  }
  // Cuts off the unused tail; until here the text must not be resized, as `to` points into it.
  result.text.resize(static_cast<size_t>(to - result.text.data()));
  return result;
}

TTranscoded fromUtf8(std::string_view bytes) {
  TIconvConverter toSjis("CP932", "UTF-8");
  std::vector<uint32_t> table(0x10000, kNone);
  TTranscoded result;
  // No Shift_JIS character is longer than its UTF-8 form.
  result.text.resize(bytes.size());
  char* to = result.text.data();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  // Only a mark at the very start is skipped; the length test keeps memcmp inside short texts.
  size_t i = n >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
  while (i < n) {
    if (p[i] < 0x80) {
      *to++ = static_cast<char>(p[i++]);
      continue;
    }
    uint32_t code = 0;
    const size_t length = decodeUtf8(p + i, n - i, code);
    if (length == 0) {
      miss(result, bytes, i, true);
      ++i;
      continue;
    }
    // Mapped before the lookup, so U+301C and U+FF5E share one entry; `length` still measures the
    // original bytes.
    code = windowsShiftJisForm(code);
    uint32_t entry = kNoForm;  // nothing beyond the Basic Multilingual Plane has a form
    if (code < 0x10000) {
      uint32_t& cached = table[code];
      if (cached == kNone) {
        char utf8[4];
        // Encodes the mapped code again, because the input bytes may spell the form it replaced.
        cached = entryFor(toSjis.one(utf8, encodeUtf8(code, utf8)));
      }
      entry = cached;
    }
    if (entry & kKnown) {
      to = putPackedCp932(to, entry);
    } else {
      miss(result, bytes, i, false);
    }
    i += length;
  }
  result.text.resize(static_cast<size_t>(to - result.text.data()));
  return result;
}

}  // namespace

std::optional<TDictionaryEncoding> dictionaryEncodingNamed(const std::string& name) {
  const std::string lower = toLowerAscii(name);
  if (lower == "shift_jis") return TDictionaryEncoding::ShiftJis;
  if (lower == "euc-jp") return TDictionaryEncoding::EucJp;
  if (lower == "utf-8") return TDictionaryEncoding::Utf8;
  return std::nullopt;
}

const char* dictionaryEncodingName(TDictionaryEncoding encoding) {
  switch (encoding) {
    case TDictionaryEncoding::EucJp:
      return "EUC-JP";
    case TDictionaryEncoding::Utf8:
      return "UTF-8";
    default:
      return "Shift_JIS";
  }
}

TTranscoded transcodeToShiftJis(std::string_view bytes, TDictionaryEncoding from) {
  switch (from) {
    case TDictionaryEncoding::EucJp:
      return fromEucJp(bytes);
    case TDictionaryEncoding::Utf8:
      return fromUtf8(bytes);
    default:
      // Shift_JIS is copied unchecked, so both counts stay 0 even when it holds broken characters.
      break;
  }
  TTranscoded same;
  same.text.assign(bytes.data(), bytes.size());
  return same;
}

}  // namespace Tsumiki
