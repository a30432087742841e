#include "conversion/skk_index.h"

#include <cstring>
#include <unordered_map>

namespace Tsumiki {
namespace {

// Eight bytes at a time (readings are short), and mixed well enough at the end that the low
// bits alone pick the slot.
size_t hashOf(std::string_view bytes) {
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  uint64_t h = bytes.size() * kMultiplier;
  const char* p = bytes.data();
  size_t left = bytes.size();
  for (; left >= 8; p += 8, left -= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    h = (h ^ word) * kMultiplier;
    h ^= h >> 29;
  }
  if (left > 0) {
    // The last bytes by whole loads, not byte by byte: overlapping the words before them, or
    // two loads that may overlap each other.
    uint64_t word;
    if (bytes.size() >= 8) {
      std::memcpy(&word, p + left - 8, 8);
    } else if (left >= 4) {
      uint32_t head, tail;
      std::memcpy(&head, p, 4);
      std::memcpy(&tail, p + left - 4, 4);
      word = uint64_t(head) << 32 | tail;
    } else {
      const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
      word = uint64_t(b[0]) << 16 | uint64_t(b[left / 2]) << 8 | b[left - 1];
    }
    h = (h ^ word) * kMultiplier;
  }
  h ^= h >> 32;
  h *= 0xD6E8FEB86659FD93ull;
  h ^= h >> 32;
  return static_cast<size_t>(h);
}

}  // namespace

long TSkkIndex::find(const TSkkText& text, std::string_view reading) const {
  if (slotTotal == 0) return -1;
  const size_t mask = slotTotal - 1;
  const size_t hash = hashOf(reading);
  const uint32_t tag = tagOf(hash);
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const uint64_t entry = slotsAt[slot];
    if (entry == 0) return -1;
    if (tagOf(entry) == tag && text.view(text.line(lineOf(entry) - 1).key) == reading)
      return static_cast<long>(lineOf(entry) - 1);
  }
}

void TSkkIndex::prefetch(const TSkkText& text, std::string_view reading, bool near) const {
  if (slotTotal == 0) return;
  const size_t hash = hashOf(reading);
  const uint64_t& slot = slotsAt[hash & (slotTotal - 1)];
  if (!near) {
    __builtin_prefetch(&slot);
  } else if (slot != 0 && tagOf(slot) == tagOf(hash)) {
    const TSkkLine& line = text.line(lineOf(slot) - 1);
    __builtin_prefetch(&line);
  }
}

void TSkkIndex::adopt(const Stored& index) {
  std::vector<uint64_t>().swap(slots);
  std::vector<uint32_t>().swap(nextLines);
  slotsAt = index.slots, slotTotal = index.slotCount;
  nextAt = index.next, nextTotal = index.nextCount;
  readings = index.readings;
}

bool TSkkIndex::checkStored(const Stored& index, size_t lineCount) {
  if (index.slotCount == 0) return index.readings == 0 && index.nextCount == 0 && lineCount == 0;
  if ((index.slotCount & (index.slotCount - 1)) != 0 || index.nextCount > lineCount ||
      lineCount >= TSkkText::kCopied)
    return false;
  // A free slot ends every probe; lines named exist; chains only go forward, so they end.
  size_t used = 0;
  for (size_t i = 0; i < index.slotCount; ++i) {
    const uint64_t entry = index.slots[i];
    if (entry == 0) continue;
    if (lineOf(entry) == 0 || lineOf(entry) > lineCount) return false;
    ++used;
  }
  if (used >= index.slotCount || used != index.readings) return false;
  for (size_t i = 0; i < index.nextCount; ++i) {
    const uint32_t next = index.next[i];
    if (next != 0 && (next <= i + 1 || next > lineCount)) return false;
  }
  return true;
}

void TSkkIndex::own() {
  if (slotsAt == slots.data() && nextAt == nextLines.data()) return;
  slots.assign(slotsAt, slotsAt + slotTotal);
  nextLines.assign(nextAt, nextAt + nextTotal);
  useOwn();
}

void TSkkIndex::add(const TSkkText& text, size_t from) {
  own();
  const std::vector<TSkkLine>& lines = text.lines;
  std::vector<uint64_t> known;  // the slots of the readings indexed so far
  known.reserve(readings);
  for (uint64_t entry : slots)
    if (entry != 0) known.push_back(entry);
  size_t capacity = 16;
  // Tags keep probing cheap (a run of slots is compared without reading lines), so the table
  // may be three quarters full: half the memory of a half-full one, and fewer misses.
  while (3 * capacity < 4 * (readings + lines.size() - from)) capacity *= 2;
  slots.assign(capacity, 0);
  const size_t mask = capacity - 1;
  // The slot of the reading `key` (whose hash is `hash`): free, or holding the first line of
  // that reading.
  auto slotOf = [&](TSkkSpan key, size_t hash) -> uint64_t& {
    const std::string_view bytes = text.view(key);
    const uint32_t tag = tagOf(hash);
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      uint64_t& entry = slots[slot];
      if (entry == 0 || (tagOf(entry) == tag && text.view(lines[lineOf(entry) - 1].key) == bytes))
        return entry;
    }
  };
  for (uint64_t entry : known) {
    const TSkkSpan key = lines[lineOf(entry) - 1].key;
    slotOf(key, hashOf(text.view(key))) = entry;
  }
  std::vector<uint64_t>().swap(known);

  // Slots are met in no order: each line's hash is taken some lines ahead, so that its slot
  // can be fetched before it is needed.
  constexpr size_t kAhead = 16;  // a power of two: the ring of hashes wraps by mask
  size_t hashes[kAhead];
  auto fetchAhead = [&](size_t line) {
    if (line >= lines.size()) return;
    const size_t hash = hashOf(text.view(lines[line].key));
    hashes[line % kAhead] = hash;
    __builtin_prefetch(&slots[hash & mask], 1);
  };
  for (size_t line = from; line < from + kAhead; ++line) fetchAhead(line);

  // Readings met again: the last line of each, so chaining stays linear.
  std::unordered_map<uint32_t, uint32_t> lastLines;
  for (size_t line = from; line < lines.size(); ++line) {
    const size_t hash = hashes[line % kAhead];
    fetchAhead(line + kAhead);
    uint64_t& slot = slotOf(lines[line].key, hash);
    if (slot == 0) {
      slot = slotEntry(hash, static_cast<uint32_t>(line + 1));
      ++readings;
      continue;
    }
    const uint32_t entry = lineOf(slot);
    if (nextLines.size() < lines.size()) nextLines.resize(lines.size(), 0);
    auto [last, isNew] = lastLines.try_emplace(entry, entry);
    if (isNew)
      while (nextLines[last->second - 1] != 0) last->second = nextLines[last->second - 1];
    nextLines[last->second - 1] = static_cast<uint32_t>(line + 1);
    last->second = static_cast<uint32_t>(line + 1);
  }
  useOwn();
}

}  // namespace Tsumiki
