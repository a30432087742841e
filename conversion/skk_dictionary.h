// The read-only SKK-format dictionary (element "skkdictionary").
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/base_dictionary.h"

namespace Tsumiki {

// Each "href" attribute reads one SKK-style file (Shift_JIS) into the table; lines of the
// same reading, also from several files, merge in reading order with duplicates kept. A file
// that cannot be opened adds nothing and is not reported. Read-only once loaded.
//
// The file's bytes are kept as they are and indexed by spans (readings with runs of
// candidates, found through a hash), so a large dictionary costs little more memory than its
// file.
class TSkkDictionary : public TBaseDictionary {
 public:
  TSkkDictionary();
  ~TSkkDictionary() override;

  // "href": reads the file (resolveHref); "locale"/"Locale": stored only.
  void setAttribute(std::string name, std::string value) override;
  std::vector<std::string> search(std::string reading) override;

  // Adds the entries of dictionary text (the bytes of a file, CR LF accepted).
  void load(std::string bytes);
  void load(std::istream& in);
  // False when the file cannot be read; the table is then unchanged.
  bool loadFile(const std::string& path);

  // Readings that have at least one candidate, and all candidates stored.
  size_t readingCount() const { return keys.size(); }
  size_t candidateCount() const { return candidates.size(); }

 private:
  struct Span {
    uint32_t offset;
    uint32_t length;
  };
  std::string_view view(Span span) const {
    return std::string_view(text.data() + span.offset, span.length);
  }
  // The index of `reading` in `keys`, or -1.
  long find(std::string_view reading) const;
  // Takes the candidates of `found` (left empty or as it was).
  void rebuildIndex(const std::vector<Span>& lineKeys, std::vector<Span>& found,
                    const std::vector<uint32_t>& foundKeys);

  std::string text;              // the files read, then the few pieces not found as such
  std::vector<Span> keys;        // unique readings, sorted byte-wise (unsigned)
  std::vector<uint32_t> slots;   // open-addressing hash of keys: index + 1, 0 when free
  std::vector<uint32_t> firsts;  // candidates of keys[i]: [firsts[i], firsts[i + 1])
  std::vector<Span> candidates;  // grouped by reading, in reading order
};

}  // namespace Tsumiki
