// The readings of an SKK dictionary's lines, for looking them up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "conversion/skk_line_reader.h"

namespace Tsumiki {

// An open-addressing hash of the readings of a TSkkText's lines, and per line the next line
// of the same reading. Lines are named by position, so text loaded later moves nothing.
class TSkkIndex {
 public:
  // The first line of `reading`, or -1.
  long find(const TSkkText& text, std::string_view reading) const;
  // The next line of the same reading after `line`, or -1.
  long following(size_t line) const {
    return line < nextLines.size() ? static_cast<long>(nextLines[line]) - 1 : -1;
  }
  // Starts fetching what find(reading) will read: with `near` false its hash slot, with `near`
  // true (once the slot has had time to arrive) the line the slot names.
  void prefetch(const TSkkText& text, std::string_view reading, bool near) const;
  // Files text.lines[from ..] under their readings, after the lines those already have.
  void add(const TSkkText& text, size_t from);

  size_t readingCount() const { return readings; }

 private:
  // First line + 1 in the low half, the reading hash's top bits in the high half (so most
  // slots of other readings are passed by without reading their lines); 0 free.
  std::vector<uint64_t> slots;
  static uint32_t tagOf(size_t hash) { return static_cast<uint32_t>(uint64_t(hash) >> 32); }
  static uint32_t lineOf(uint64_t slot) { return static_cast<uint32_t>(slot); }
  static uint64_t slotEntry(size_t hash, uint32_t line) {
    return uint64_t(tagOf(hash)) << 32 | line;
  }
  std::vector<uint32_t> nextLines;  // next line of the same reading + 1, 0 for none; short
                                    // (or empty) where no later line shares a reading
  size_t readings = 0;
};

}  // namespace Tsumiki
