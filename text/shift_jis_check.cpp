#include "text/shift_jis_check.h"

#include <cstdint>

#include "text/utf8_character.h"

namespace Tsumiki {
namespace {

bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool isTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// A line that is all well-formed UTF-8 with at least two characters beyond ASCII. Shift_JIS
// kana never are (their lead bytes are UTF-8 continuation bytes).
bool looksLikeUtf8(std::string_view line) {
  const auto* p = reinterpret_cast<const unsigned char*>(line.data());
  size_t wide = 0;
  for (size_t i = 0; i < line.size();) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    uint32_t code;
    const size_t length = decodeUtf8(p + i, line.size() - i, code);
    if (length == 0) return false;
    ++wide;
    i += length;
  }
  return wide >= 2;
}

// A line whose bytes beyond ASCII pair up as EUC-JP two-byte characters and hold none of
// the lead bytes that Shift_JIS kana and most kanji start with (0x81..0x9F).
bool looksLikeEucJp(std::string_view line) {
  const auto* p = reinterpret_cast<const unsigned char*>(line.data());
  size_t wide = 0;
  for (size_t i = 0; i < line.size();) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    if (i + 1 >= line.size() || p[i] < 0xA1 || p[i] > 0xFE || p[i + 1] < 0xA1 || p[i + 1] > 0xFE)
      return false;
    ++wide;
    i += 2;
  }
  return wide >= 2;
}

bool holdsShiftJisOnly(std::string_view line) {
  const auto* p = reinterpret_cast<const unsigned char*>(line.data());
  for (size_t i = 0; i < line.size(); ++i) {
    const unsigned char c = p[i];
    if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) continue;
    if (!isLeadByte(c) || i + 1 >= line.size() || !isTrailByte(p[i + 1])) return false;
    ++i;
  }
  return true;
}

}  // namespace

std::optional<std::string> notShiftJisReason(std::string_view bytes) {
  constexpr long kLines = 300;
  size_t start = 0;
  for (long number = 1; number <= kLines && start < bytes.size(); ++number) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = bytes.substr(start, end - start);
    start = end + 1;
    const std::string where = "line " + std::to_string(number);
    if (looksLikeUtf8(line)) return where + " looks like UTF-8";
    if (looksLikeEucJp(line)) return where + " looks like EUC-JP";
    if (!holdsShiftJisOnly(line)) return where + " holds bytes that are no Shift_JIS character";
  }
  return std::nullopt;
}

}  // namespace Tsumiki
