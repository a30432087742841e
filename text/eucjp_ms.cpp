#include "text/eucjp_ms.h"

#include <algorithm>
#include <cstdint>

#include "text/cp932.h"
#include "text/eucjp_ms_tables.h"

namespace Tsumiki {
namespace {

bool isCell(unsigned char c) { return c >= 0xA1 && c <= 0xFE; }

// The Shift_JIS code of JIS X 0208 row/cell (0x21-0x7E each), with rows from 0x75 on moved
// `userShift` lead bytes up: eucJP-ms keeps the user-defined characters there, CP932 at 0xF040.
std::string shiftJisOf(unsigned row, unsigned cell, unsigned userShift) {
  unsigned lead = ((row + 1) >> 1) + (row <= 0x5E ? 0x70 : 0xB0);
  unsigned trail;
  if (row & 1) {
    trail = cell + 0x1F;
    if (trail >= 0x7F) ++trail;
  } else {
    trail = cell + 0x7E;
  }
  if (row >= 0x75) lead += userShift;
  return std::string{static_cast<char>(lead), static_cast<char>(trail)};
}

// The code Windows writes for a CP932 character (its IBM code for a NEC-selected one, the JIS
// code for a NEC duplicate); empty when `sjis` is no character.
std::string canonicalCp932(const std::string& sjis) {
  const auto unicode = cp932ToUtf8(sjis);
  if (!unicode) return std::string();
  return utf8ToCp932(*unicode).value_or(std::string());
}

enum class TForm { ShiftJis, NoShiftJisForm, NotEucJp };

TForm classify(const char* bytes, size_t length, std::string& sjis) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  if (length == 0 || length != eucJpMsCharacterLength(p[0])) return TForm::NotEucJp;
  if (length == 1) {
    if (p[0] >= 0x80) return TForm::NoShiftJisForm;  // a C1 control
    sjis.assign(1, bytes[0]);
    return TForm::ShiftJis;
  }
  if (p[0] == 0x8E) {  // half-width katakana
    if (p[1] < 0xA1 || p[1] > 0xDF) return TForm::NotEucJp;
    sjis.assign(1, bytes[1]);
    return TForm::ShiftJis;
  }
  if (length == 2) {
    if (!isCell(p[1])) return TForm::NotEucJp;
    sjis = canonicalCp932(shiftJisOf(p[0] - 0x80u, p[1] - 0x80u, 5));
    return sjis.empty() ? TForm::NotEucJp : TForm::ShiftJis;
  }
  // JIS X 0212 (0x8F and two bytes).
  if (!isCell(p[1]) || !isCell(p[2])) return TForm::NotEucJp;
  if (p[1] >= 0xF5) {  // the second half of the user-defined characters
    sjis = canonicalCp932(shiftJisOf(p[1] - 0x80u, p[2] - 0x80u, 10));
    return sjis.empty() ? TForm::NotEucJp : TForm::ShiftJis;
  }
  const uint16_t code = static_cast<uint16_t>(p[1] << 8 | p[2]);
  const auto* begin = std::begin(EucJpMsTables::kJisX0212ToCp932);
  const auto* end = std::end(EucJpMsTables::kJisX0212ToCp932);
  const auto* pair = std::lower_bound(
      begin, end, code, [](const EucJpMsTables::TPair& a, uint16_t b) { return a.euc < b; });
  if (pair != end && pair->euc == code) {
    sjis = std::string{static_cast<char>(pair->sjis >> 8), static_cast<char>(pair->sjis & 0xFF)};
    return TForm::ShiftJis;
  }
  const unsigned row = p[1] - 0xA1u, cell = p[2] - 0xA1u;
  const bool known = EucJpMsTables::kJisX0212Cells[row][cell / 64] >> (cell % 64) & 1;
  return known ? TForm::NoShiftJisForm : TForm::NotEucJp;
}

}  // namespace

size_t eucJpMsCharacterLength(unsigned char lead) {
  if (lead < 0x8E || (lead >= 0x90 && lead < 0xA0)) return 1;  // ASCII and C1 controls
  if (lead == 0x8E || isCell(lead)) return 2;
  if (lead == 0x8F) return 3;
  return 0;
}

std::string eucJpMsCharacterToCp932(const char* bytes, size_t length) {
  std::string sjis;
  return classify(bytes, length, sjis) == TForm::ShiftJis ? sjis : std::string();
}

bool isEucJpMsText(const char* bytes, size_t length) {
  std::string sjis;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < length;) {
    const size_t n = eucJpMsCharacterLength(p[i]);
    if (n == 0 || i + n > length || classify(bytes + i, n, sjis) == TForm::NotEucJp) return false;
    i += n;
  }
  return true;
}

}  // namespace Tsumiki
