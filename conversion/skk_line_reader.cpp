#include "conversion/skk_line_reader.h"

#include <cstring>

namespace Tsumiki {
namespace {

// Bytes that the reader's rules treat apart from text (CR for the CR LF pair).
bool isDelimiter(unsigned char byte) {
  return byte == '\n' || byte == '/' || byte == ' ' || byte == ';' || byte == '\r';
}

// The usual line, "reading /c1/c2/.../" and LF, read without the state machine. From a clean
// reader state (key buffer empty, key the target) the byte rules give such a line exactly
// this: the reading is the bytes before the one space, each candidate is stored as it stands
// and the LF starts a clean state again. So a line up to its first LF qualifies when it has
//   - a reading of one or more bytes that does not start with ";" and holds no "/";
//   - one space, then "/";
//   - one or more non-empty candidates, each followed by one "/", holding no space;
//   - the LF right after the last "/" (so no CR LF);
// where a byte of 0x80 or above takes the next byte along as it is, so the walk must land on
// the LF itself. A CR elsewhere is not followed by LF and is text. Anything else, a last line
// without LF included, is left to the state machine from the start of the line.
struct PlainLine {
  size_t keyEnd;      // the space
  size_t runEnd;      // just past the last "/", at the LF
  size_t candidates;  // stored by the line
};

bool readPlainLine(std::string_view input, size_t start, PlainLine& line) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(input.data());
  const void* found = std::memchr(bytes + start, '\n', input.size() - start);
  if (!found || bytes[start] == ';') return false;
  const size_t lf = static_cast<const unsigned char*>(found) - bytes;
  size_t i = start;
  while (true) {  // the reading
    if (i >= lf) return false;
    const unsigned char c = bytes[i];
    if (isSjisLeadByte(c)) {
      i += 2;
    } else if (c == ' ') {
      break;
    } else if (c == '/') {
      return false;
    } else {
      ++i;
    }
  }
  if (i == start || i + 1 >= lf || bytes[i + 1] != '/') return false;
  line.keyEnd = i;
  i += 2;
  size_t candidateStart = i;
  size_t count = 0;
  bool odd = false;  // a space, or an empty candidate
  // Without branches on the bytes, which mix kana, kanji and ASCII at random: a byte of 0x80
  // or above steps over the next one, a "/" ends a candidate.
  while (i < lf) {  // the candidates
    const unsigned char c = bytes[i];
    const bool slash = c == '/';
    odd |= (c == ' ') | (slash & (i == candidateStart));
    count += slash;
    candidateStart = slash ? i + 1 : candidateStart;
    i += sjisCharLength(c);
  }
  if (odd || i != lf || candidateStart != lf || count == 0) return false;
  line.runEnd = lf;
  line.candidates = count;
  return true;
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

size_t readSkkLines(TSkkText& text, size_t base) {
  constexpr uint32_t kCopied = TSkkText::kCopied;
  std::string& copies = text.copies;
  std::vector<TSkkLine>& lines = text.lines;
  size_t storedCandidates = 0;
  const std::string_view input(text.bytes.data() + base, text.bytes.size() - base);
  const size_t n = input.size();
  lines.reserve(lines.size() + n / 24 + 16);  // typical dictionary lines are some 25 bytes

  // Each line is recorded once its first candidate is stored ("/"): its key, and its run of
  // candidates. The run stays a span of the input while its candidates and the slashes after
  // them are all it holds; otherwise it is rebuilt in `copies`.
  TSkkLine line{};
  bool lineOpen = false;
  bool runCopied = false;
  size_t runStart = 0;  // in the input, while the run is not copied
  size_t runEnd = 0;    // just past its last "/"
  size_t copiedStart = 0;
  auto spanOf = [&](const Piece& piece) {
    if (!piece.isCopy()) return TSkkSpan{uint32_t(base + piece.begin()), uint32_t(piece.size())};
    TSkkSpan span{uint32_t(kCopied | copies.size()), uint32_t(piece.size())};
    copies += piece.copiedText();
    return span;
  };
  // `candidate` is stored; the "/" that ends it is at `slash`.
  auto store = [&](const Piece& candidate, const Piece& key, size_t slash) {
    ++storedCandidates;
    if (!lineOpen) {
      line.key = spanOf(key);
      lineOpen = true;
      runCopied = false;
      runStart = runEnd = 0;
    }
    const bool asInInput = !candidate.isCopy() && candidate.begin() + candidate.size() == slash;
    if (!runCopied) {
      const bool runEmpty = runEnd == 0;
      if (asInInput && (runEmpty || candidate.begin() == runEnd)) {
        if (runEmpty) runStart = candidate.begin();
        runEnd = slash + 1;
        return;
      }
      runCopied = true;
      copiedStart = copies.size();
      copies.append(input.data() + runStart, runEnd - runStart);
    }
    if (candidate.isCopy()) {
      copies += candidate.copiedText();
    } else {
      copies.append(input.data() + candidate.begin(), candidate.size());
    }
    copies += '/';
  };
  auto closeLine = [&] {
    if (!lineOpen) return;
    line.run =
        runCopied ? TSkkSpan{uint32_t(kCopied | copiedStart), uint32_t(copies.size() - copiedStart)}
                  : TSkkSpan{uint32_t(base + runStart), uint32_t(runEnd - runStart)};
    lines.push_back(line);
    lineOpen = false;
  };

  Piece key;
  Piece candidate;
  bool targetIsKey = true;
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
  PlainLine plain;
  while (reading) {
    // A clean state: nothing read into the key, so nothing into the candidate either.
    if (targetIsKey && key.empty() && readPlainLine(input, i, plain)) {
      const size_t run = plain.keyEnd + 2;
      lines.push_back(TSkkLine{TSkkSpan{uint32_t(base + i), uint32_t(plain.keyEnd - i)},
                               TSkkSpan{uint32_t(base + run), uint32_t(plain.runEnd - run)}});
      storedCandidates += plain.candidates;
      i = plain.runEnd + 1;
      continue;
    }
    const size_t at = i;
    if (!next(byte, translated)) break;
    Piece& target = targetIsKey ? key : candidate;
    if (!translated && !isDelimiter(byte)) {
      // A run of text bytes (whole two-byte characters included) is taken in one step; what
      // needs care is left to the rules below.
      size_t end = at;
      while (end < n) {
        unsigned char c = static_cast<unsigned char>(input[end]);
        if (isSjisLeadByte(c)) {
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
        continue;
      }
    }
    if (isSjisLeadByte(byte)) {
      // A lead byte takes the next byte along, whatever it is.
      target.take(input, at, 1);
      const size_t second = i;
      if (next(byte, translated)) append(target, second, byte, translated);
      continue;
    }
    switch (byte) {
      case '\n':
        closeLine();
        targetIsKey = true;
        key.clear();
        candidate.clear();
        break;
      case '/':
        // The candidate buffer fills only after a space, which made the key an entry; the
        // key has not changed since.
        if (!candidate.empty()) {
          store(candidate, key, at);
        } else if (lineOpen && !runCopied && at == runEnd) {
          runEnd = at + 1;  // "//" stays within the run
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
        break;
    }
  }
  closeLine();
  return storedCandidates;
}

}  // namespace Tsumiki
