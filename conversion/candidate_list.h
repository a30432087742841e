// The candidates of one token's headword prefix, read from the dictionaries only as far as
// they are asked for.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Tsumiki {

class TBaseDictionary;
class TCandidateCursor;

// The words of the dictionaries for one reading, in dictionary order and then in each
// dictionary's order, each text once (the first time it comes). Nothing is read until a
// position is asked for, so a reading with millions of candidates costs only the first few
// when only those are shown; read in full, a list costs about twice its text.
class TCandidateList {
 public:
  TCandidateList();
  // Opens a cursor on every dictionary for `reading`, in order.
  TCandidateList(const std::vector<boost::shared_ptr<TBaseDictionary>>& dictionaries,
                 const std::string& reading);
  ~TCandidateList();
  TCandidateList(TCandidateList&&) noexcept;
  TCandidateList& operator=(TCandidateList&&) noexcept;

  // Reads until `count` words are known or the dictionaries have no more; true when there
  // are at least `count`.
  bool reach(std::size_t count);
  bool complete() const { return next == sources.size(); }
  // Words known so far.
  std::size_t size() const { return ends.size(); }
  // Valid until the list reads more.
  std::string_view operator[](std::size_t position) const {
    const std::size_t start = position == 0 ? 0 : ends[position - 1];
    return std::string_view(text.data() + start, ends[position] - start);
  }
  // Among the words known so far (all of them once complete()).
  bool contains(std::string_view word) const;

 private:
  struct Source {
    boost::shared_ptr<TBaseDictionary> dictionary;  // keeps the cursor's dictionary alive
    std::unique_ptr<TCandidateCursor> cursor;
  };
  // Adds `word` unless it is known; false when the list is full (4 GB of text).
  bool add(std::string_view word);
  // The slot holding `word` (of hash `hash`), or the free slot where it would go.
  std::size_t slotOf(std::string_view word, uint32_t hash) const;
  void grow();

  std::vector<Source> sources;
  std::size_t next = 0;          // the source read from; sources.size() when all are done
  std::string text;              // the words, one after the other
  std::vector<uint32_t> ends;    // where each word ends in `text`
  std::vector<uint32_t> hashes;  // of each word, once the list is indexed
  // Positions + 1 by hash, 0 free; a power of two in size, at most half full; empty while the
  // list is short enough to scan.
  std::vector<uint32_t> slots;
};

}  // namespace Tsumiki
