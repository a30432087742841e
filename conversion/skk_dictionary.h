// The read-only SKK-format dictionary (element "skkdictionary").
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/base_dictionary.h"
#include "conversion/skk_index.h"
#include "conversion/skk_line_reader.h"
#include "text/dictionary_encoding.h"

namespace Tsumiki {

struct TSkkCache;

// Each "href" attribute reads one SKK-style file into the table; lines of the same reading,
// also from several files, merge in reading order with duplicates kept. "encoding" (shift_jis,
// the default, euc-jp or utf-8) and annotations="drop" apply to every file of the element,
// whatever the order of the attributes: the files are read once all attributes are in, when
// the item receives its holder (or at the first search). A file that cannot be opened, or
// does not look like its encoding, adds what it can and leaves one TLoadNotes line.
// Read-only once loaded.
//
// The file's bytes are kept as they are and indexed by spans: per line, its reading and the
// run of its candidates ("c1/c2/.../"), split only when the reading is searched. So a large
// dictionary costs little more memory than its file, and loading does little per candidate.
// The files of the element are cached (skk_cache.h) in the user's cache folder: a later load
// of the same unchanged files maps that cache instead of reading them, answering the same.
class TSkkDictionary : public TBaseDictionary {
 public:
  TSkkDictionary();
  ~TSkkDictionary() override;

  // "href": a file to read (resolveHref); "encoding", "annotations"; "locale"/"Locale":
  // stored only.
  void setAttribute(std::string name, std::string value) override;
  // Reads the files named so far.
  void setHolder(boost::shared_ptr<THolder> holder) override;
  std::vector<std::string> search(std::string reading) override;
  // Splits the reading's lines as the cursor reaches them: a reading with millions of
  // candidates costs only what is asked for. Loading more text while it lives is allowed.
  std::unique_ptr<TCandidateCursor> candidates(const std::string& reading) override;
  // The same, appended to `words`: a caller with many readings reuses one list. The files
  // named must have been read (setHolder, or a first search).
  void searchInto(std::string_view reading, std::vector<std::string>& words) const;

  // Starts fetching what a search for `reading` will read: with `near` false its hash slot,
  // with `near` true (once the slot has had time to arrive) the line the slot names. A caller
  // with many readings to look up gives each one twice, some lookups ahead, so that searches
  // do not wait on memory.
  void prefetch(std::string_view reading, bool near) const;

  void setEncoding(TDictionaryEncoding from) { encoding = from; }
  void setDropAnnotations(bool drop) { dropNotes = drop; }

  // Adds the entries of dictionary text (the bytes of a file, CR LF accepted). Text of 2 GB
  // or more, with what is loaded already, adds nothing.
  void load(std::string bytes);
  void load(std::istream& in);
  // Reads a file in the encoding set, noting what goes wrong (TLoadNotes). False when the
  // file cannot be read; the table is then unchanged.
  bool loadFile(const std::string& path);

  // Readings that have at least one candidate, and all candidates stored.
  size_t readingCount() const { return index.readingCount(); }
  size_t candidateCount() const { return storedCandidates; }

 private:
  void readPendingFiles();
  // Lookups read `found` from now on.
  void useCache(std::unique_ptr<TSkkCache> found);
  class Cursor;

  TDictionaryEncoding encoding = TDictionaryEncoding::ShiftJis;
  bool dropNotes = false;
  std::vector<std::string> pendingFiles;
  TSkkText text;
  TSkkIndex index;
  size_t storedCandidates = 0;
  std::unique_ptr<TSkkCache> cache;  // what text and index read, when mapped
};

}  // namespace Tsumiki
