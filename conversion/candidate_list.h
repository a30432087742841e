// The candidates of one token's headword prefix, read from the dictionaries only as far as
// they are asked for.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tsumiki {

class TBaseDictionary;
class TCandidateCursor;

// The words of the dictionaries for one reading, in dictionary order and then in each
// dictionary's order, each text once (the first time it comes). Nothing is read until a
// position is asked for, so a reading with millions of candidates costs only the first few
// when only those are shown.
class TCandidateList {
 public:
  TCandidateList();
  ~TCandidateList();
  TCandidateList(TCandidateList&&) noexcept;
  TCandidateList& operator=(TCandidateList&&) noexcept;
  // Opens a cursor on every dictionary for `reading`, in order.
  TCandidateList(const std::vector<boost::shared_ptr<TBaseDictionary>>& dictionaries,
                 const std::string& reading);

  // Reads until `count` words are known or the dictionaries have no more; true when there
  // are at least `count`.
  bool reach(std::size_t count);
  // Reads everything; then size() is the whole count.
  void readAll() { reach(SIZE_MAX); }
  bool complete() const { return next == sources.size(); }
  // Words known so far.
  std::size_t size() const { return words.size(); }
  const std::string& operator[](std::size_t position) const { return words[position]; }
  // Among the words known so far (all of them once complete()).
  bool contains(const std::string& word) const;

 private:
  struct Source {
    boost::shared_ptr<TBaseDictionary> dictionary;  // keeps the cursor's dictionary alive
    std::unique_ptr<TCandidateCursor> cursor;
  };
  // Adds `word` unless it is known; false when it was.
  bool add(std::string word);
  std::size_t slotOf(const std::string& word) const;
  void grow();

  std::vector<Source> sources;
  std::size_t next = 0;  // the source read from; sources.size() when all are done
  std::vector<std::string> words;
  // Positions in `words` + 1 by hash of the text, 0 free; a power of two in size, at most half
  // full, empty while the list is short enough to scan.
  std::vector<uint32_t> slots;
};

}  // namespace Tsumiki
