#include "conversion/skk_dictionary.h"

#include <algorithm>
#include <chrono>
#include <istream>
#include <iterator>

#include "conversion/skk_annotations.h"
#include "conversion/skk_cache.h"
#include "text/ascii_case.h"
#include "text/file_system.h"
#include "text/load_notes.h"
#include "text/mapped_file.h"
#include "text/program_directory.h"
#include "text/shift_jis_check.h"

namespace Tsumiki {
namespace {

// Where Debian's skkdic package puts its dictionaries.
constexpr char kDebianSkkFolder[] = "/usr/share/skk/";
// Files smaller than this together load in well under a millisecond: a cache would gain
// nothing and leave a file behind for every small dictionary ever read.
constexpr int64_t kCachedFrom = 256 * 1024;
constexpr int64_t kStillFor = 2'000'000'000;  // ns

// Appends all the candidates of a run.
void splitRun(std::string_view run, std::vector<std::string>& words) {
  size_t position = 0;
  std::string_view word;
  while (nextSkkCandidate(run, position, word)) words.emplace_back(word);
}

}  // namespace

TSkkDictionary::TSkkDictionary() = default;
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
  TSkkCacheKey key;
  key.files.swap(pendingFiles);
  key.encoding = encoding;
  key.dropNotes = dropNotes;
  // Only text read from the element's files alone is cached: other text is in no file.
  std::string path, error;
  std::vector<FileStamp> stamps;
  if (!cache && text.lineCount() == 0 && text.allBytes().empty()) {
    int64_t size = 0;
    for (const std::string& file : key.files) {
      stamps.push_back(stampOf(file));
      size += stamps.back().size;
    }
    if (size >= kCachedFrom) {
      const std::string folder = cacheFolder(true, error);
      if (!folder.empty()) path = skkCachePath(folder, key);
    }
  }
  if (!path.empty()) {
    if (std::unique_ptr<TSkkCache> found = openSkkCache(path, key, stamps)) {
      for (const TLoadNote& note : found->notes) TLoadNotes::note(note.text, note.checkOnly);
      useCache(std::move(found));
      return;
    }
  }
  TLoadNotes heard;
  bool allRead = true;
  for (const std::string& file : key.files) allRead = loadFile(file) && allRead;
  heard.passOn();
  if (path.empty() || !allRead) return;
  // A file changed within the last moments may change again within the same tick of the
  // file system's clock, which its time would not show: it is cached once it has been still.
  const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  for (size_t i = 0; i < key.files.size(); ++i)
    if (stampOf(key.files[i]) != stamps[i] || stamps[i].modifiedNs > now - kStillFor) return;
  // The next load maps it; so does this one, to give back the memory the text took. What
  // stood there was not used (not ours, a link, stale or damaged): it goes first, so that
  // the new file is this user's own whatever the old one was.
  removeFile(path);
  if (!replaceFile(path, skkCacheBytes(key, stamps, text, index, storedCandidates, heard.notes()),
                   0600)
           .ok)
    return;
  if (std::unique_ptr<TSkkCache> written = openSkkCache(path, key, stamps)) {
    useCache(std::move(written));
    releaseFreedMemory();
  }
}

void TSkkDictionary::useCache(std::unique_ptr<TSkkCache> found) {
  text.adopt(found->bytes, found->copies, found->lines, found->lineCount);
  std::string().swap(text.bytes);
  std::string().swap(text.copies);
  std::vector<TSkkLine>().swap(text.lines);
  index.adopt(found->index);
  storedCandidates = found->candidates;
  cache = std::move(found);
}

std::vector<std::string> TSkkDictionary::search(std::string reading) {
  if (!pendingFiles.empty()) readPendingFiles();
  std::vector<std::string> words;
  searchInto(reading, words);
  return words;
}

void TSkkDictionary::searchInto(std::string_view reading, std::vector<std::string>& words) const {
  const long first = index.find(text, reading);
  if (first < 0) return;
  // The lines of the reading, in order: the first, then those chained after it.
  if (index.following(size_t(first)) < 0) {
    // One line, as nearly every reading has: no second walk to size the list.
    std::string_view run = text.view(text.line(size_t(first)).run);
    words.reserve(words.size() + static_cast<size_t>(std::count(run.begin(), run.end(), '/')));
    splitRun(run, words);
    return;
  }
  size_t slashes = 0;  // at least one per candidate
  for (long line = first; line >= 0; line = index.following(size_t(line))) {
    std::string_view run = text.view(text.line(size_t(line)).run);
    slashes += static_cast<size_t>(std::count(run.begin(), run.end(), '/'));
  }
  words.reserve(words.size() + slashes);
  for (long line = first; line >= 0; line = index.following(size_t(line)))
    splitRun(text.view(text.line(size_t(line)).run), words);
}

void TSkkDictionary::prefetch(std::string_view reading, bool near) const {
  index.prefetch(text, reading, near);
}

// Walks the lines of one reading by position (never by pointer, so text loaded later does not
// move anything under it), taking the candidates of each run one by one.
class TSkkDictionary::Cursor : public TCandidateCursor {
 public:
  Cursor(const TSkkDictionary& dictionary, long first) : dictionary(dictionary), line(first) {}
  bool next(std::string& word) override {
    while (line >= 0) {
      std::string_view found;
      const TSkkText& text = dictionary.text;
      if (nextSkkCandidate(text.view(text.line(size_t(line)).run), position, found)) {
        word.assign(found);
        return true;
      }
      line = dictionary.index.following(size_t(line));
      position = 0;
    }
    return false;
  }

 private:
  const TSkkDictionary& dictionary;
  long line;  // -1 when done
  size_t position = 0;
};

std::unique_ptr<TCandidateCursor> TSkkDictionary::candidates(const std::string& reading) {
  if (!pendingFiles.empty()) readPendingFiles();
  return std::make_unique<Cursor>(*this, index.find(text, reading));
}

bool TSkkDictionary::loadFile(const std::string& path) {
  // Paths are UTF-8 (resolveHref); shown as they are when they are not.
  auto named = [&](const std::string& what) { return path + ": " + what; };
  std::string bytes;
  // Only regular files are read: a FIFO would block, /dev/zero never end.
  const FileRead read = readDictionaryFile(path, bytes);
  if (read.status != FileRead::Read) {
    if (read.status == FileRead::Missing && path.rfind(kDebianSkkFolder, 0) == 0) {
      // Debian's SKK dictionaries, which the samples read, come in a package of their own.
      TLoadNotes::note(named("cannot be opened: " + read.reason +
                             " (Debian's package skkdic provides it: apt-get install skkdic)"));
    } else if (read.status != FileRead::NotRegular) {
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
  const size_t before = text.lineCount();
  const bool empty = bytes.empty();
  load(std::move(bytes));
  if (!empty && !wrongEncoding && text.lineCount() == before)
    TLoadNotes::note(named("has no dictionary entries"));
  return true;
}

void TSkkDictionary::load(std::istream& in) {
  load(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

void TSkkDictionary::load(std::string bytes) {
  if (cache) {
    // More text joins the mapped one: both become the dictionary's own.
    text.own();
    index.own();
    cache.reset();
  }
  // Copies of one text are never longer than the text itself.
  const size_t limit = TSkkText::kCopied - 1;
  if (bytes.size() > limit - text.bytes.size() || bytes.size() > limit - text.copies.size()) return;
  const size_t base = text.bytes.size();
  if (text.bytes.empty()) {
    text.bytes = std::move(bytes);
  } else {
    text.bytes += bytes;
    std::string().swap(bytes);
  }
  const size_t from = text.lines.size();
  storedCandidates += readSkkLines(text, base);
  text.useOwn();
  if (text.lines.size() > from) index.add(text, from);
}

}  // namespace Tsumiki
