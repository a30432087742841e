// What save writes reads back to the same table, and writes the same bytes again; learning a
// few more uses first must not change that.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "conversion/learning_dictionary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string ceiling = std::to_string(data[0] < 128 ? data[0] % 8 : data[0] * 1000);
  Tsumiki::TLearningDictionary dictionary;
  dictionary.setAttribute("maxcount", ceiling);
  std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 2, size - 2));
  dictionary.read(in);
  // Use some words again, as a session would.
  unsigned step = data[1];
  const auto entries = dictionary.getEntries();
  for (const auto& [reading, words] : entries) {
    if (step++ % 3 == 0) dictionary.addWord(reading, words.back().second, step % 4);
  }

  std::ostringstream saved;
  dictionary.write(saved);
  Tsumiki::TLearningDictionary reloaded;
  reloaded.setAttribute("maxcount", ceiling);
  std::istringstream back(saved.str());
  reloaded.read(back);
  if (reloaded.getEntries() != dictionary.getEntries()) std::abort();
  std::ostringstream again;
  reloaded.write(again);
  if (again.str() != saved.str()) std::abort();
  return 0;
}
