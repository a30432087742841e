// Whatever the file holds, the table keeps its rules: no empty reading or word, each word once
// per reading, counts at most the ceiling and in descending order; and it is the table that
// adding the file's pairs one by one gives, in the same order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "conversion/learning_dictionary.h"
#include "conversion/learning_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Tsumiki::TLearningDictionary dictionary;
  // The first byte picks a ceiling, low ones often so that it is met.
  dictionary.setAttribute("maxcount", std::to_string(data[0] < 128 ? data[0] % 8 : data[0] * 1000));
  std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  dictionary.read(in);
  for (const auto& [reading, words] : dictionary.getEntries()) {
    if (reading.empty() || words.empty()) std::abort();
    std::set<std::string> seen;
    for (size_t i = 0; i < words.size(); ++i) {
      if (words[i].second.empty() || !seen.insert(words[i].second).second) std::abort();
      if (words[i].first > dictionary.getMaxCount()) std::abort();
      if (i > 0 && words[i - 1].first < words[i].first) std::abort();
    }
    if (dictionary.search(reading).size() != words.size()) std::abort();
  }
  Tsumiki::TLearningTable oneByOne;
  const uint32_t ceiling = dictionary.getMaxCount();
  Tsumiki::TLearningTable::forEachPair(
      std::string(reinterpret_cast<const char*>(data) + 1, size - 1),
      [&](const std::string& reading, const std::string& word, uint32_t count) {
        oneByOne.addWord(reading, word, count, ceiling);
      });
  if (oneByOne.entries != dictionary.getEntries()) std::abort();
  return 0;
}
