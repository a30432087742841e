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
    return line < nextTotal ? static_cast<long>(nextAt[line]) - 1 : -1;
  }
  // Starts fetching what find(reading) will read: with `near` false its hash slot, with `near`
  // true (once the slot has had time to arrive) the line the slot names.
  void prefetch(const TSkkText& text, std::string_view reading, bool near) const;
  // Files text.lines[from ..] under their readings, after the lines those already have.
  void add(const TSkkText& text, size_t from);

  size_t readingCount() const { return readings; }

  // The index as stored: `slotCount` slots and `nextCount` next lines, as slots() and next()
  // give them.
  struct Stored {
    const uint64_t* slots;
    size_t slotCount;
    const uint32_t* next;
    size_t nextCount;
    size_t readings;
  };
  Stored stored() const { return {slotsAt, slotTotal, nextAt, nextTotal, readings}; }
  // Looks up through an index held elsewhere, which must outlive its use: `slotCount` a power
  // of two with at least one free slot, every line named below the text's line count, every
  // next line after its own (checkStored).
  void adopt(const Stored& index);
  // Copies an adopted index into the object's own memory, so that it can grow.
  void own();
  // Whether `index` can be adopted for a text of `lineCount` lines.
  static bool checkStored(const Stored& index, size_t lineCount);

 private:
  void useOwn() {
    slotsAt = slots.data(), slotTotal = slots.size();
    nextAt = nextLines.data(), nextTotal = nextLines.size();
  }
  const uint64_t* slotsAt = nullptr;
  size_t slotTotal = 0;
  const uint32_t* nextAt = nullptr;
  size_t nextTotal = 0;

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
