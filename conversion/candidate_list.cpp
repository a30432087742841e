/*
 * Merges the candidates of several dictionaries into one list without repeats, reading from them
 * only on demand. The constructor opens a cursor per dictionary; reach pulls words through add
 * until enough are known, draining one source before moving to the next. The words lie end to end
 * in text, with ends marking their bounds. Short lists are scanned for repeats; from the sixteenth
 * word on, hashes and slots form an index that add and grow keep in step.
 */
#include "conversion/candidate_list.h"

#include <algorithm>
#include <functional>

#include "conversion/base_dictionary.h"

namespace Tsumiki {
namespace {

// Lists this short are scanned; longer ones are indexed by hash.
constexpr std::size_t kScanned = 16;
// Positions and offsets are 32 bits: a list stops growing before its text reaches this.
constexpr std::size_t kMaxText = UINT32_MAX;

uint32_t hashOf(std::string_view word) {
  const std::size_t full = std::hash<std::string_view>()(word);
  return static_cast<uint32_t>(full ^ (full >> 32));
}

}  // namespace

// Defined here, where the full TCandidateCursor is known, because the header only forward-declares
// what the sources own.
TCandidateList::TCandidateList() = default;
TCandidateList::~TCandidateList() = default;
TCandidateList::TCandidateList(TCandidateList&&) noexcept = default;
TCandidateList& TCandidateList::operator=(TCandidateList&&) noexcept = default;

TCandidateList::TCandidateList(const std::vector<boost::shared_ptr<TBaseDictionary>>& dictionaries,
                               const std::string& reading) {
  sources.reserve(dictionaries.size());
  for (const auto& dictionary : dictionaries) {
    sources.push_back(Source{dictionary, dictionary->candidates(reading)});
  }
}

bool TCandidateList::reach(std::size_t count) {
  std::string word;
  while (size() < count && next < sources.size()) {
    if (sources[next].cursor->next(word)) {
      // A repeat also gives true but leaves size() as it was, so the loop reads on.
      if (add(word)) continue;
      for (; next < sources.size(); ++next) sources[next].cursor.reset();  // full: it ends here
    } else {
      sources[next].cursor.reset();  // done with it: let go of what it copied
      ++next;
    }
  }
  return size() >= count;
}

bool TCandidateList::contains(std::string_view word) const {
  if (slots.empty()) {
    for (std::size_t i = 0; i < size(); ++i) {
      if ((*this)[i] == word) return true;
    }
    return false;
  }
  return slots[slotOf(word, hashOf(word))] != 0;
}

std::size_t TCandidateList::slotOf(std::string_view word, uint32_t hash) const {
  const std::size_t mask = slots.size() - 1;
  // Linear probing; it ends because at least half of the slots are free.
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const uint32_t entry = slots[slot];
    if (entry == 0 || (hashes[entry - 1] == hash && (*this)[entry - 1] == word)) return slot;
  }
}

void TCandidateList::grow() {
  slots.assign(std::max<std::size_t>(64, slots.size() * 2), 0);
  const std::size_t mask = slots.size() - 1;
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    std::size_t slot = hashes[i] & mask;
    while (slots[slot] != 0) slot = (slot + 1) & mask;
    slots[slot] = static_cast<uint32_t>(i + 1);
  }
}

bool TCandidateList::add(std::string_view word) {
  if (text.size() + word.size() > kMaxText) return false;
  const uint32_t hash = hashOf(word);
  std::size_t slot = 0;
  if (slots.empty()) {
    if (contains(word)) return true;
  } else {
    slot = slotOf(word, hash);
    if (slots[slot] != 0) return true;
  }
  text.append(word);
  ends.push_back(static_cast<uint32_t>(text.size()));
  if (size() < kScanned) return true;
  if (hashes.empty()) {  // indexed from now on
    // The new word is left out here, as its hash is pushed below.
    for (std::size_t i = 0; i + 1 < size(); ++i) hashes.push_back(hashOf((*this)[i]));
  }
  hashes.push_back(hash);
  // The sixteenth word finds no slots yet, so grow makes 64; the 33rd gives 66 > 64 and doubles
  // them to 128.
  if (size() * 2 > slots.size()) {
    grow();  // places the new word too
  } else {
    slots[slot] = static_cast<uint32_t>(size());
  }
  return true;
}

}  // namespace Tsumiki
