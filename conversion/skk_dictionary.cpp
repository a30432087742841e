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
  return hash ^ (hash >> 33);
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
  if (slots.empty()) return -1;
  const size_t mask = slots.size() - 1;
  for (size_t slot = hashOf(reading) & mask;; slot = (slot + 1) & mask) {
    uint32_t entry = slots[slot];
    if (entry == 0) return -1;
    if (view(keys[entry - 1]) == reading) return static_cast<long>(entry - 1);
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

  // The byte-level reader. Each candidate is recorded at the "/" that ends it, and its line's
  // key with the first of them (a key without candidates answers like an unknown one); pieces that
  // are not spans of the input go to `extra`, which is appended to `text` at the end.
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
        // The candidate buffer fills only after a space, which made the key an entry; the
        // key has not changed since, so it is recorded here, with its first candidate.
        if (!candidate.empty()) {
          if (!keyRecorded) {
            lineKeys.push_back(spanOf(key));
            keyRecorded = true;
          }
          found.push_back(spanOf(candidate));
          foundKeys.push_back(static_cast<uint32_t>(lineKeys.size() - 1));
        }
        candidate.clear();
        break;
      case ' ':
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

// Adds the new lines to the index: a reading met again keeps its old candidates first.
// Every key, old or new, has at least one candidate.
void TSkkDictionary::rebuildIndex(const std::vector<Span>& lineKeys, std::vector<Span>& found,
                                  const std::vector<uint32_t>& foundKeys) {
  const uint32_t oldCount = static_cast<uint32_t>(keys.size());
  size_t capacity = 16;
  while (capacity < 2 * (oldCount + lineKeys.size())) capacity *= 2;
  slots.assign(capacity, 0);
  const size_t mask = capacity - 1;
  // The id of `key`, adding it to `keys` when it is new.
  auto idOf = [&](Span key) {
    std::string_view bytes = view(key);
    for (size_t slot = hashOf(bytes) & mask;; slot = (slot + 1) & mask) {
      uint32_t entry = slots[slot];
      if (entry == 0) {
        keys.push_back(key);
        slots[slot] = static_cast<uint32_t>(keys.size());
        return static_cast<uint32_t>(keys.size() - 1);
      }
      if (view(keys[entry - 1]) == bytes) return entry - 1;
    }
  };
  std::vector<Span> known;
  known.swap(keys);
  keys.reserve(oldCount + lineKeys.size());
  for (Span key : known) idOf(key);  // unique: ids stay 0 .. oldCount - 1
  std::vector<Span>().swap(known);
  std::vector<uint32_t> lineIds(lineKeys.size());
  for (size_t line = 0; line < lineKeys.size(); ++line) lineIds[line] = idOf(lineKeys[line]);

  std::vector<uint32_t> newFirsts(keys.size() + 1, 0);
  for (uint32_t k = 0; k < oldCount; ++k) newFirsts[k + 1] = firsts[k + 1] - firsts[k];
  for (uint32_t line : foundKeys) ++newFirsts[lineIds[line] + 1];
  for (size_t k = 0; k < keys.size(); ++k) newFirsts[k + 1] += newFirsts[k];

  if (oldCount == 0 && keys.size() == lineKeys.size()) {
    // The usual file: one line per reading, so the candidates are grouped already.
    candidates.swap(found);
  } else {
    std::vector<uint32_t> next(newFirsts.begin(), newFirsts.end() - 1);
    std::vector<Span> merged(newFirsts.back());
    for (uint32_t k = 0; k < oldCount; ++k)
      for (uint32_t c = firsts[k]; c < firsts[k + 1]; ++c) merged[next[k]++] = candidates[c];
    for (size_t f = 0; f < found.size(); ++f) merged[next[lineIds[foundKeys[f]]]++] = found[f];
    candidates.swap(merged);
  }
  firsts.swap(newFirsts);
}

}  // namespace Tsumiki
