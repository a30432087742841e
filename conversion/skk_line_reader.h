// The byte-level reader of SKK dictionary text: which bytes of each line are its reading and
// which its candidates, by the rules of the dictionary files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/sjis_char.h"

namespace Tsumiki {

// Bytes of the text read or of its copies; a span's offset with kCopied set is in the copies.
struct TSkkSpan {
  uint32_t offset;
  uint32_t length;
};

struct TSkkLine {
  TSkkSpan key;
  TSkkSpan run;  // candidates, each followed by one or more "/"
};

// The files' bytes as they are, and per line with candidates its reading and the run of its
// candidates ("c1/c2/.../"), split only when the reading is searched.
struct TSkkText {
  // Bytes in `copies` and in a span's offset (whose top bit selects `copies`) stay below this.
  static constexpr uint32_t kCopied = 1u << 31;

  TSkkText() = default;
  TSkkText(const TSkkText&) = delete;  // lookups point into the members
  TSkkText& operator=(const TSkkText&) = delete;

  std::string bytes;            // the files read, as they are
  std::string copies;           // readings and runs whose bytes do not stand side by side in a file
  std::vector<TSkkLine> lines;  // every line with candidates, in reading order

  // What lookups read: the members above (after useOwn) or a mapped cache's (after adopt).
  std::string_view view(TSkkSpan span) const {
    const char* store = span.offset & kCopied ? copiesAt : bytesAt;
    return std::string_view(store + (span.offset & ~kCopied), span.length);
  }
  const TSkkLine& line(size_t index) const { return linesAt[index]; }
  size_t lineCount() const { return lineTotal; }
  std::string_view allBytes() const { return {bytesAt, bytesSize}; }
  std::string_view allCopies() const { return {copiesAt, copiesSize}; }

  // Lookups read the members, as they are now: called after every change to them.
  void useOwn() { adopt(bytes, copies, lines.data(), lines.size()); }
  // Lookups read text held elsewhere, which must outlive its use; the members stay as they are.
  void adopt(std::string_view bytes, std::string_view copies, const TSkkLine* lines, size_t count) {
    bytesAt = bytes.data(), bytesSize = bytes.size();
    copiesAt = copies.data(), copiesSize = copies.size();
    linesAt = lines, lineTotal = count;
  }
  // Whether lookups read text held elsewhere.
  bool adopted() const { return bytesAt != bytes.data() || linesAt != lines.data(); }
  // Copies adopted text into the members, so that more can be added to it.
  void own() {
    if (!adopted()) return;
    bytes.assign(bytesAt, bytesSize);
    copies.assign(copiesAt, copiesSize);
    lines.assign(linesAt, linesAt + lineTotal);
    useOwn();
  }

 private:
  const char* bytesAt = bytes.data();
  size_t bytesSize = 0;
  const char* copiesAt = copies.data();
  size_t copiesSize = 0;
  const TSkkLine* linesAt = nullptr;
  size_t lineTotal = 0;
};

// Reads `text.bytes` from `base` on, appending to `text.lines` one line per line with
// candidates; pieces rebuilt go to `text.copies`. The number of candidates stored.
size_t readSkkLines(TSkkText& text, size_t base);

// The next candidate of a run, "c1/c2/.../", from `position` on: each ends at a "/" that is
// not the second byte of a character; empty ones (from "//") are not candidates. Leaves
// `position` after its "/"; false at the end of the run.
inline bool nextSkkCandidate(std::string_view run, size_t& position, std::string_view& word) {
  for (size_t start = position; position < run.size();) {
    const unsigned char byte = static_cast<unsigned char>(run[position]);
    if (byte != '/') {
      position += sjisCharLength(byte);
      continue;
    }
    const size_t end = position++;
    if (end > start) {
      word = run.substr(start, end - start);
      return true;
    }
    start = position;
  }
  return false;
}

}  // namespace Tsumiki
