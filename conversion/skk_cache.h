// The cache of one skkdictionary element: its files' text and index as the dictionary holds
// them, in a file of the user's cache folder that is mapped at the next load, so that a start
// reads and parses nothing and the pages are the file's (shared, reclaimable), not the
// process's. The file names the files it was made from with their size, time, device and
// inode; it is used only when they all still match, and only after every offset in it has
// been checked, so a stale, foreign or damaged cache is made again, never trusted.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "conversion/skk_index.h"
#include "conversion/skk_line_reader.h"
#include "text/dictionary_encoding.h"
#include "text/file_system.h"
#include "text/load_notes.h"
#include "text/mapped_file.h"

namespace Tsumiki {

// What the cache is made from: the files in order, read with these options.
struct TSkkCacheKey {
  std::vector<std::string> files;
  TDictionaryEncoding encoding = TDictionaryEncoding::ShiftJis;
  bool dropNotes = false;
};

// A mapped cache that passed every check: lookups read it through the dictionary's text and
// index (TSkkText::adopt, TSkkIndex::adopt) while it lives.
struct TSkkCache {
  std::unique_ptr<MappedFile> file;
  std::string_view bytes, copies;
  const TSkkLine* lines = nullptr;
  size_t lineCount = 0;
  TSkkIndex::Stored index{};
  size_t candidates = 0;
  std::vector<TLoadNote> notes;  // what loading the files noted, in order
};

// Where the cache of `key` lives in `folder`.
std::string skkCachePath(const std::string& folder, const TSkkCacheKey& key);

// The cache at `path` when it is this user's own, was made from the files of `key` as they
// are now (`stamps`, in order), and holds nothing out of bounds; nullptr otherwise.
std::unique_ptr<TSkkCache> openSkkCache(const std::string& path, const TSkkCacheKey& key,
                                        const std::vector<FileStamp>& stamps);

// The cache file's bytes for text and index read from the files of `key` (`stamps`, in order).
std::string skkCacheBytes(const TSkkCacheKey& key, const std::vector<FileStamp>& stamps,
                          const TSkkText& text, const TSkkIndex& index, size_t candidates,
                          const std::vector<TLoadNote>& notes);

}  // namespace Tsumiki
