#include "conversion/candidate_list.h"

#include <algorithm>
#include <functional>

#include "conversion/base_dictionary.h"

namespace Tsumiki {
namespace {

// Lists this short are scanned; longer ones are indexed by hash.
constexpr std::size_t kScanned = 16;

}  // namespace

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
  while (words.size() < count && next < sources.size()) {
    if (sources[next].cursor->next(word)) {
      add(std::move(word));
    } else {
      sources[next].cursor.reset();  // done with it: let go of what it copied
      ++next;
    }
  }
  return words.size() >= count;
}

bool TCandidateList::contains(const std::string& word) const {
  if (slots.empty()) {
    for (const std::string& known : words) {
      if (known == word) return true;
    }
    return false;
  }
  return slots[slotOf(word)] != 0;
}

std::size_t TCandidateList::slotOf(const std::string& word) const {
  const std::size_t mask = slots.size() - 1;
  std::size_t slot = std::hash<std::string>()(word) & mask;
  while (slots[slot] != 0 && words[slots[slot] - 1] != word) slot = (slot + 1) & mask;
  return slot;
}

void TCandidateList::grow() {
  slots.assign(std::max<std::size_t>(64, slots.size() * 2), 0);
  for (std::size_t i = 0; i < words.size(); ++i) slots[slotOf(words[i])] = uint32_t(i + 1);
}

bool TCandidateList::add(std::string word) {
  if (contains(word)) return false;
  words.push_back(std::move(word));
  if (words.size() < kScanned) return true;
  if (words.size() * 2 > slots.size()) {
    grow();  // indexes the new word too
  } else {
    slots[slotOf(words.back())] = uint32_t(words.size());
  }
  return true;
}

}  // namespace Tsumiki
