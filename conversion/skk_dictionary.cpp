#include "conversion/skk_dictionary.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <istream>
#include <iterator>
#include <limits>
#include <unordered_map>

#include "conversion/dictionary_file.h"
#include "conversion/skk_annotations.h"
#include "items/text_rules.h"
#include "text/load_notes.h"
#include "text/program_directory.h"
#include "text/shift_jis_check.h"
#include "text/sjis_char.h"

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

// The next candidate of a run, "c1/c2/.../", from `position` on: each ends at a "/" that is
// not the second byte of a character; empty ones (from "//") are not candidates. Leaves
// `position` after its "/"; false at the end of the run.
inline bool nextCandidate(std::string_view run, size_t& position, std::string_view& word) {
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

// Appends all the candidates of a run.
void splitRun(std::string_view run, std::vector<std::string>& words) {
  size_t position = 0;
  std::string_view word;
  while (nextCandidate(run, position, word)) words.emplace_back(word);
}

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

TSkkDictionary::~TSkkDictionary() = default;

void TSkkDictionary::setAttribute(std::string name, std::string value) {
  if (name == "href") {
    pendingFiles.push_back(resolveHref(value));
  } else if (name == "encoding") {
    // A name not understood reads the files as Shift_JIS, as without the attribute.
    encoding = dictionaryEncodingNamed(value).value_or(TDictionaryEncoding::ShiftJis);
  } else if (name == "annotations") {
    dropNotes = toLowerAscii(value) == "drop";
  } else if (name == "locale" || name == "Locale") {
    locale = value;
  }
}

void TSkkDictionary::setHolder(boost::shared_ptr<THolder> holder) {
  TBaseDictionary::setHolder(holder);
  readPendingFiles();
}

void TSkkDictionary::readPendingFiles() {
  std::vector<std::string> files;
  files.swap(pendingFiles);
  for (const std::string& file : files) loadFile(file);
}

std::vector<std::string> TSkkDictionary::search(std::string reading) {
  if (!pendingFiles.empty()) readPendingFiles();
  std::vector<std::string> words;
  searchInto(reading, words);
  return words;
}

void TSkkDictionary::searchInto(std::string_view reading, std::vector<std::string>& words) const {
  const long first = find(reading);
  if (first < 0) return;
  // The lines of the reading, in order: the first, then those chained after it.
  auto following = [&](uint32_t line) { return line < nextLines.size() ? nextLines[line] : 0; };
  const uint32_t start = uint32_t(first) + 1;
  if (following(start - 1) == 0) {
    // One line, as nearly every reading has: no second walk to size the list.
    std::string_view run = view(lines[start - 1].run);
    words.reserve(words.size() + static_cast<size_t>(std::count(run.begin(), run.end(), '/')));
    splitRun(run, words);
    return;
  }
  size_t slashes = 0;  // at least one per candidate
  for (uint32_t line = start; line != 0; line = following(line - 1)) {
    std::string_view run = view(lines[line - 1].run);
    slashes += static_cast<size_t>(std::count(run.begin(), run.end(), '/'));
  }
  words.reserve(words.size() + slashes);
  for (uint32_t line = start; line != 0; line = following(line - 1))
    splitRun(view(lines[line - 1].run), words);
}

void TSkkDictionary::prefetch(std::string_view reading, bool near) const {
  if (slots.empty()) return;
  const size_t hash = hashOf(reading);
  const uint64_t& slot = slots[hash & (slots.size() - 1)];
  if (!near) {
    __builtin_prefetch(&slot);
  } else if (slot != 0 && tagOf(slot) == tagOf(hash)) {
    const Line& line = lines[lineOf(slot) - 1];
    __builtin_prefetch(&line);
  }
}

// Walks the lines of one reading by position (never by pointer, so text loaded later does not
// move anything under it), taking the candidates of each run one by one.
class TSkkDictionary::Cursor : public TCandidateCursor {
 public:
  Cursor(const TSkkDictionary& dictionary, long first)
      : dictionary(dictionary), line(first < 0 ? 0 : uint32_t(first) + 1) {}
  bool next(std::string& word) override {
    while (line != 0) {
      std::string_view found;
      if (nextCandidate(dictionary.view(dictionary.lines[line - 1].run), position, found)) {
        word.assign(found);
        return true;
      }
      const auto& chain = dictionary.nextLines;
      line = line - 1 < chain.size() ? chain[line - 1] : 0;
      position = 0;
    }
    return false;
  }

 private:
  const TSkkDictionary& dictionary;
  uint32_t line;  // + 1; 0 when done
  size_t position = 0;
};

std::unique_ptr<TCandidateCursor> TSkkDictionary::candidates(const std::string& reading) {
  if (!pendingFiles.empty()) readPendingFiles();
  return std::make_unique<Cursor>(*this, find(reading));
}

long TSkkDictionary::find(std::string_view reading) const {
  if (slots.empty()) return -1;
  const size_t mask = slots.size() - 1;
  const size_t hash = hashOf(reading);
  const uint32_t tag = tagOf(hash);
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const uint64_t entry = slots[slot];
    if (entry == 0) return -1;
    if (tagOf(entry) == tag && view(lines[lineOf(entry) - 1].key) == reading)
      return static_cast<long>(lineOf(entry) - 1);
  }
}

bool TSkkDictionary::loadFile(const std::string& path) {
  // Paths are UTF-8 (resolveHref); shown as they are when they are not.
  auto named = [&](const std::string& what) { return path + ": " + what; };
  std::string bytes;
  // Only regular files are read: a FIFO would block, /dev/zero never end.
  const FileRead read = readDictionaryFile(path, bytes);
  if (read.status != FileRead::Read) {
    if (read.status != FileRead::NotRegular) {
      TLoadNotes::note(named("cannot be opened: " + read.reason));
    } else if (read.reason == "a directory") {
      TLoadNotes::note(named("cannot be opened: not a file"));
    } else {
      TLoadNotes::note(named("not read: it is " + read.reason));
    }
    return false;
  }
  const char* name = dictionaryEncodingName(encoding);
  bool wrongEncoding = false;  // said once per file
  if (encoding == TDictionaryEncoding::ShiftJis) {
    if (auto reason = notShiftJisReason(bytes)) {
      TLoadNotes::note(named(std::string("is not ") + name + ": " + *reason));
      wrongEncoding = true;
    }
  } else {
    TTranscoded converted = transcodeToShiftJis(bytes, encoding);
    if (converted.invalid > 0) {
      wrongEncoding = true;
      TLoadNotes::note(named(std::string("is not ") + name + ": line " +
                             std::to_string(converted.firstInvalidLine) +
                             " holds bytes that are no " + name + " character (" +
                             std::to_string(converted.invalid) + " left out)"));
    }
    if (converted.leftOut > 0) {
      TLoadNotes::note(named(std::to_string(converted.leftOut) +
                             " characters with no Shift_JIS form were left out of their "
                             "candidates (the first on line " +
                             std::to_string(converted.firstLeftOutLine) + ")"),
                       true);
    }
    bytes = std::move(converted.text);
  }
  if (dropNotes) dropAnnotations(bytes);
  const size_t before = lines.size();
  const bool empty = bytes.empty();
  load(std::move(bytes));
  if (!empty && !wrongEncoding && lines.size() == before)
    TLoadNotes::note(named("has no dictionary entries"));
  return true;
}

void TSkkDictionary::load(std::istream& in) {
  load(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

void TSkkDictionary::load(std::string bytes) {
  // Copies of one text are never longer than the text itself.
  const size_t limit = kCopied - 1;
  if (bytes.size() > limit - text.size() || bytes.size() > limit - copies.size()) return;
  const size_t base = text.size();
  if (text.empty()) {
    text = std::move(bytes);
  } else {
    text += bytes;
    std::string().swap(bytes);
  }
  const size_t from = lines.size();
  readLines(base);
  if (lines.size() > from) indexLines(from);
}

void TSkkDictionary::readLines(size_t base) {
  const std::string_view input(text.data() + base, text.size() - base);
  const size_t n = input.size();
  lines.reserve(lines.size() + n / 24 + 16);  // typical dictionary lines are some 25 bytes

  // Each line is recorded once its first candidate is stored ("/"): its key, and its run of
  // candidates. The run stays a span of the input while its candidates and the slashes after
  // them are all it holds; otherwise it is rebuilt in `copies`.
  Line line{};
  bool lineOpen = false;
  bool runCopied = false;
  size_t runStart = 0;  // in the input, while the run is not copied
  size_t runEnd = 0;    // just past its last "/"
  size_t copiedStart = 0;
  auto spanOf = [&](const Piece& piece) {
    if (!piece.isCopy()) return Span{uint32_t(base + piece.begin()), uint32_t(piece.size())};
    Span span{uint32_t(kCopied | copies.size()), uint32_t(piece.size())};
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
    line.run = runCopied
                   ? Span{uint32_t(kCopied | copiedStart), uint32_t(copies.size() - copiedStart)}
                   : Span{uint32_t(base + runStart), uint32_t(runEnd - runStart)};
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
      lines.push_back(Line{Span{uint32_t(base + i), uint32_t(plain.keyEnd - i)},
                           Span{uint32_t(base + run), uint32_t(plain.runEnd - run)}});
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
}

void TSkkDictionary::indexLines(size_t from) {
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
  auto slotOf = [&](Span key, size_t hash) -> uint64_t& {
    const std::string_view bytes = view(key);
    const uint32_t tag = tagOf(hash);
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      uint64_t& entry = slots[slot];
      if (entry == 0 || (tagOf(entry) == tag && view(lines[lineOf(entry) - 1].key) == bytes))
        return entry;
    }
  };
  for (uint64_t entry : known) {
    const Span key = lines[lineOf(entry) - 1].key;
    slotOf(key, hashOf(view(key))) = entry;
  }
  std::vector<uint64_t>().swap(known);

  // Slots are met in no order: each line's hash is taken some lines ahead, so that its slot
  // can be fetched before it is needed.
  constexpr size_t kAhead = 16;  // a power of two: the ring of hashes wraps by mask
  size_t hashes[kAhead];
  auto fetchAhead = [&](size_t line) {
    if (line >= lines.size()) return;
    const size_t hash = hashOf(view(lines[line].key));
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
}

}  // namespace Tsumiki
