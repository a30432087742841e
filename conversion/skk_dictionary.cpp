#include "conversion/skk_dictionary.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <iterator>
#include <limits>

#include "conversion/dictionary_file.h"
#include "conversion/program_directory.h"

namespace Tsumiki {
namespace {

// The first eight bytes, big-endian, zero-padded: ordered like the strings themselves whenever
// two heads differ.
uint64_t headOf(std::string_view bytes) {
  unsigned char padded[8] = {};
  std::memcpy(padded, bytes.data(), bytes.size() < 8 ? bytes.size() : 8);
  uint64_t head = 0;
  for (unsigned char byte : padded) head = head << 8 | byte;
  return head;
}

// Sorts by merging the runs already in order. Dictionary files are mostly sorted (SKK files
// hold one descending and one ascending section), which makes this nearly linear for them.
template <class Less>
void sortByRuns(std::vector<uint32_t>& items, Less less) {
  std::vector<size_t> bounds{0};
  const size_t n = items.size();
  for (size_t start = 0; start < n;) {
    size_t end = start + 1;
    if (end < n && less(items[end], items[start])) {
      while (end < n && less(items[end], items[end - 1])) ++end;
      std::reverse(items.begin() + start, items.begin() + end);
    } else {
      while (end < n && !less(items[end], items[end - 1])) ++end;
    }
    bounds.push_back(end);
    start = end;
  }
  while (bounds.size() > 2) {
    std::vector<size_t> merged{0};
    for (size_t i = 2; i < bounds.size(); i += 2) {
      std::inplace_merge(items.begin() + bounds[i - 2], items.begin() + bounds[i - 1],
                         items.begin() + bounds[i], less);
      merged.push_back(bounds[i]);
    }
    if (bounds.size() % 2 == 0) merged.push_back(bounds.back());
    bounds = std::move(merged);
  }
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
  const std::string& copiedText() const { return copy; }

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

TSkkDictionary::TSkkDictionary() : firsts{0} {}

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
  long index = find(reading);
  if (index < 0) return words;
  words.reserve(firsts[index + 1] - firsts[index]);
  for (uint32_t i = firsts[index]; i < firsts[index + 1]; ++i)
    words.emplace_back(view(candidates[i]));
  return words;
}

long TSkkDictionary::find(std::string_view reading) const {
  if (keys.empty()) return -1;
  // The first two bytes narrow the range, the heads nearly always settle it; whole readings
  // are compared only between equal heads. std::string_view compares as unsigned bytes.
  const uint64_t head = headOf(reading);
  const size_t firstTwo = static_cast<size_t>(head >> 48);
  auto first = std::lower_bound(heads.begin() + byFirstTwo[firstTwo],
                                heads.begin() + byFirstTwo[firstTwo + 1], head);
  for (auto at = first; at != heads.end() && *at == head; ++at) {
    std::string_view key = view(keys[at - heads.begin()]);
    if (key == reading) return static_cast<long>(at - heads.begin());
    if (key > reading) break;
  }
  return -1;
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
  // Typical dictionary lines are some 25 bytes, candidates some 20.
  lineKeys.reserve(n / 24 + 16);
  found.reserve(n / 16 + 16);
  foundKeys.reserve(n / 16 + 16);
  auto spanOf = [&](const Piece& piece) {
    if (!piece.isCopy()) return Span{uint32_t(base + piece.begin()), uint32_t(piece.size())};
    Span span{uint32_t(base + n + extra.size()), uint32_t(piece.size())};
    extra += piece.copiedText();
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
  // Old keys come first in `all`; they are unique and sorted already.
  const uint32_t oldCount = static_cast<uint32_t>(keys.size());
  std::vector<Span> all(keys);
  all.insert(all.end(), lineKeys.begin(), lineKeys.end());
  std::vector<uint64_t> allHeads(all.size());
  for (size_t i = 0; i < all.size(); ++i) allHeads[i] = headOf(view(all[i]));
  std::vector<uint32_t> order(all.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  sortByRuns(order, [&](uint32_t a, uint32_t b) {
    if (allHeads[a] != allHeads[b]) return allHeads[a] < allHeads[b];
    return view(all[a]) < view(all[b]);
  });

  // Readings without candidates are left out: they answer like unknown ones.
  std::vector<uint32_t> counts(all.size(), 0);
  for (uint32_t k = 0; k < oldCount; ++k) counts[k] = firsts[k + 1] - firsts[k];
  for (uint32_t line : foundKeys) ++counts[oldCount + line];
  std::vector<uint32_t> merged(all.size());  // index in `all` -> index in the new `keys`
  std::vector<Span> newKeys;
  std::vector<uint32_t> newCounts;
  newKeys.reserve(all.size());
  newCounts.reserve(all.size());
  for (size_t i = 0; i < order.size(); ++i) {
    if (i == 0 || allHeads[order[i]] != allHeads[order[i - 1]] ||
        view(all[order[i]]) != view(all[order[i - 1]])) {
      newKeys.push_back(all[order[i]]);
      newCounts.push_back(0);
    }
    merged[order[i]] = static_cast<uint32_t>(newKeys.size() - 1);
    newCounts.back() += counts[order[i]];
  }
  std::vector<Span> keptKeys;
  std::vector<uint64_t> keptHeads;
  keptKeys.reserve(newKeys.size());
  keptHeads.reserve(newKeys.size());
  std::vector<uint32_t> newFirsts{0};
  std::vector<uint32_t> kept(newKeys.size());  // index in newKeys -> index in keptKeys
  for (size_t k = 0; k < newKeys.size(); ++k) {
    kept[k] = static_cast<uint32_t>(keptKeys.size());
    if (newCounts[k] == 0) continue;
    keptKeys.push_back(newKeys[k]);
    keptHeads.push_back(headOf(view(newKeys[k])));
    newFirsts.push_back(newFirsts.back() + newCounts[k]);
  }
  std::vector<uint32_t> next(newFirsts.begin(), newFirsts.end() - 1);
  std::vector<Span> newCandidates(newFirsts.back());
  for (uint32_t k = 0; k < oldCount; ++k) {
    uint32_t& cursor = next[kept[merged[k]]];
    for (uint32_t c = firsts[k]; c < firsts[k + 1]; ++c) newCandidates[cursor++] = candidates[c];
  }
  for (size_t f = 0; f < found.size(); ++f)
    newCandidates[next[kept[merged[oldCount + foundKeys[f]]]]++] = found[f];

  keys = std::move(keptKeys);
  heads = std::move(keptHeads);
  byFirstTwo.assign(0x10001, 0);
  size_t k = 0;
  for (size_t value = 0; value <= 0x10000; ++value) {
    while (k < heads.size() && (heads[k] >> 48) < value) ++k;
    byFirstTwo[value] = static_cast<uint32_t>(k);
  }
  firsts = std::move(newFirsts);
  candidates = std::move(newCandidates);
}

}  // namespace Tsumiki
