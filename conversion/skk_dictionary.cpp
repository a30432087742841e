#include "conversion/skk_dictionary.h"

#include <cstring>
#include <istream>
#include <iterator>
#include <limits>

#include "conversion/dictionary_file.h"
#include "conversion/program_directory.h"

namespace Tsumiki {
namespace {

uint64_t hashOf(std::string_view bytes) {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a, then a full mix so low bits spread
  for (unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdull;
  hash ^= hash >> 33;
  return hash;
}

// Bytes that the reader's rules treat apart from text (CR for the CR LF pair).
bool isDelimiter(unsigned char byte) {
  return byte == '\n' || byte == '/' || byte == ' ' || byte == ';' || byte == '\r';
}

// A key or candidate buffer of the reader. While its bytes stand side by side in the input it
// is only a span of it; once they do not (a CR LF turned LF, a dropped space or slash), it
// becomes a copy.
class Piece {
 public:
  bool empty() const { return length == 0; }
  void clear() {
    length = 0;
    copied = false;
    copy.clear();
  }
  // `count` input bytes at `position`, taken as they are.
  void take(std::string_view input, size_t position, size_t count) {
    if (!copied) {
      if (length == 0) {
        start = position;
        length = count;
        return;
      }
      if (start + length == position) {
        length += count;
        return;
      }
      makeCopy(input);
    }
    copy.append(input.data() + position, count);
    length += count;
  }
  // A byte that differs from the input (the LF of a CR LF).
  void put(std::string_view input, char byte) {
    if (!copied) makeCopy(input);
    copy.push_back(byte);
    ++length;
  }
  bool isCopy() const { return copied; }
  size_t begin() const { return start; }
  size_t size() const { return length; }
  const std::string& copied_text() const { return copy; }

 private:
  void makeCopy(std::string_view input) {
    copy.assign(input.data() + start, length);
    copied = true;
  }
  size_t start = 0;
  size_t length = 0;
  bool copied = false;
  std::string copy;
};

}  // namespace

TSkkDictionary::TSkkDictionary() = default;

TSkkDictionary::~TSkkDictionary() = default;

void TSkkDictionary::setAttribute(std::string name, std::string value) {
  if (name == "href") {
    loadFile(resolveHref(value));
  } else if (name == "locale" || name == "Locale") {
    locale = value;
  }
}

std::vector<std::string> TSkkDictionary::search(std::string reading) {
  std::vector<std::string> words;
  if (slots.empty()) return words;
  const Slot& slot = slots[probe(slots, reading)];
  if (slot.offset == Slot::kFree) return words;
  words.reserve(slot.count);
  for (uint32_t i = slot.first; i < slot.first + slot.count; ++i)
    words.emplace_back(view(candidates[i]));
  return words;
}

size_t TSkkDictionary::probe(const std::vector<Slot>& table, std::string_view reading) const {
  const size_t mask = table.size() - 1;
  for (size_t index = hashOf(reading) & mask;; index = (index + 1) & mask) {
    const Slot& slot = table[index];
    if (slot.offset == Slot::kFree) return index;
    if (slot.length == reading.size() &&
        std::memcmp(text.data() + slot.offset, reading.data(), reading.size()) == 0)
      return index;
  }
}

bool TSkkDictionary::loadFile(const std::string& path) {
  std::string bytes;
  if (!readWholeFile(path, bytes)) return false;
  load(std::move(bytes));
  return true;
}

void TSkkDictionary::load(std::istream& in) {
  load(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

void TSkkDictionary::load(std::string bytes) {
  // Offsets are 32-bit; the input and its copied pieces together stay below twice its size.
  if (bytes.size() > (std::numeric_limits<uint32_t>::max() - text.size()) / 2) return;
  const size_t base = text.size();
  if (text.empty()) {
    text = std::move(bytes);
  } else {
    text += bytes;
    std::string().swap(bytes);
  }
  const std::string_view input(text.data() + base, text.size() - base);
  const size_t n = input.size();

  // The byte-level reader. Each line's key is recorded at its first space, each candidate at
  // the "/" that ends it; pieces that are not spans of the input go to `extra`, which is
  // appended to `text` at the end.
  std::string extra;
  std::vector<Span> lineKeys;
  std::vector<Span> found;
  std::vector<uint32_t> foundKeys;  // index into lineKeys, per found candidate
  auto spanOf = [&](const Piece& piece) {
    if (!piece.isCopy()) return Span{uint32_t(base + piece.begin()), uint32_t(piece.size())};
    Span span{uint32_t(base + n + extra.size()), uint32_t(piece.size())};
    extra += piece.copied_text();
    return span;
  };

  Piece key;
  Piece candidate;
  bool targetIsKey = true;
  bool keyRecorded = false;  // lineKeys.back() holds the key buffer's text
  size_t i = 0;
  // The next byte in text mode: CR LF is one LF. `translated` tells that it is not the input's.
  auto next = [&](unsigned char& byte, bool& translated) {
    if (i >= n) return false;
    byte = static_cast<unsigned char>(input[i++]);
    translated = byte == '\r' && i < n && input[i] == '\n';
    if (translated) {
      byte = '\n';
      ++i;
    }
    return true;
  };
  auto append = [&](Piece& target, size_t at, unsigned char byte, bool translated) {
    if (translated) {
      target.put(input, static_cast<char>(byte));
    } else {
      target.take(input, at, 1);
    }
  };

  unsigned char byte;
  bool translated;
  bool reading = true;
  while (reading) {
    const size_t at = i;
    if (!next(byte, translated)) break;
    Piece& target = targetIsKey ? key : candidate;
    if (!translated && !isDelimiter(byte)) {
      // A run of text bytes (whole two-byte characters included) is taken in one step; what
      // needs care is left to the rules below.
      size_t end = at;
      while (end < n) {
        unsigned char c = static_cast<unsigned char>(input[end]);
        if (c >= 0x80) {
          if (end + 1 >= n || input[end + 1] == '\r') break;
          end += 2;
        } else if (isDelimiter(c)) {
          break;
        } else {
          ++end;
        }
      }
      if (end > at) {
        target.take(input, at, end - at);
        i = end;
        if (targetIsKey) keyRecorded = false;
        continue;
      }
    }
    if (byte >= 0x80) {
      // A lead byte takes the next byte along, whatever it is.
      target.take(input, at, 1);
      const size_t second = i;
      if (next(byte, translated)) append(target, second, byte, translated);
      if (targetIsKey) keyRecorded = false;
      continue;
    }
    switch (byte) {
      case '\n':
        targetIsKey = true;
        key.clear();
        candidate.clear();
        keyRecorded = false;
        break;
      case '/':
        if (!candidate.empty() && keyRecorded) {
          found.push_back(spanOf(candidate));
          foundKeys.push_back(static_cast<uint32_t>(lineKeys.size() - 1));
        }
        candidate.clear();
        break;
      case ' ':
        if (!keyRecorded) {
          lineKeys.push_back(spanOf(key));
          keyRecorded = true;
        }
        targetIsKey = false;
        break;
      case ';':
        if (key.empty()) {
          // A comment: skip to the end of the line, leaving the buffers as they are. A NUL in
          // it ends the reading.
          const char* rest = input.data() + i;
          const void* lineEnd = std::memchr(rest, '\n', n - i);
          size_t length = lineEnd ? static_cast<const char*>(lineEnd) - rest : n - i;
          if (std::memchr(rest, '\0', length)) reading = false;
          i += lineEnd ? length + 1 : length;
          break;
        }
        [[fallthrough]];
      default:
        append(target, at, byte, translated);
        if (targetIsKey) keyRecorded = false;
        break;
    }
  }
  text += extra;
  if (!found.empty()) rebuildIndex(lineKeys, found, foundKeys);
}

// Merges the new lines into the index: old candidates of a reading stay before the new ones.
void TSkkDictionary::rebuildIndex(const std::vector<Span>& lineKeys, const std::vector<Span>& found,
                                  const std::vector<uint32_t>& foundKeys) {
  std::vector<Slot> old;
  old.swap(slots);
  std::vector<Span> oldCandidates;
  oldCandidates.swap(candidates);

  size_t most = lineKeys.size();
  for (const Slot& slot : old) most += slot.offset != Slot::kFree;
  size_t capacity = 16;
  while (capacity < most + most / 2) capacity *= 2;
  slots.assign(capacity, Slot());
  auto place = [&](Span key) {
    size_t index = probe(slots, view(key));
    if (slots[index].offset == Slot::kFree) {
      slots[index].offset = key.offset;
      slots[index].length = key.length;
    }
    return static_cast<uint32_t>(index);
  };

  std::vector<uint32_t> oldPlaces;  // per used old slot, in order
  for (const Slot& slot : old) {
    if (slot.offset == Slot::kFree) continue;
    uint32_t index = place(Span{slot.offset, slot.length});
    slots[index].count = slot.count;
    oldPlaces.push_back(index);
  }
  std::vector<uint32_t> linePlaces(lineKeys.size());
  for (size_t line = 0; line < lineKeys.size(); ++line) linePlaces[line] = place(lineKeys[line]);
  for (uint32_t line : foundKeys) ++slots[linePlaces[line]].count;

  uint32_t total = 0;
  withCandidates = 0;
  for (Slot& slot : slots) {
    slot.first = total;
    total += slot.count;
    if (slot.count > 0) ++withCandidates;
  }
  std::vector<uint32_t> next(capacity);
  for (size_t index = 0; index < capacity; ++index) next[index] = slots[index].first;
  candidates.resize(total);
  size_t used = 0;
  for (const Slot& slot : old) {
    if (slot.offset == Slot::kFree) continue;
    uint32_t& cursor = next[oldPlaces[used++]];
    for (uint32_t c = slot.first; c < slot.first + slot.count; ++c)
      candidates[cursor++] = oldCandidates[c];
  }
  for (size_t f = 0; f < found.size(); ++f) candidates[next[linePlaces[foundKeys[f]]]++] = found[f];
}

}  // namespace Tsumiki
