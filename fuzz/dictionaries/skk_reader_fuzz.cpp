// The SKK reader against a plain reading of the same bytes: every reading must answer the
// same candidates, also when the input is split into two files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "conversion/skk_dictionary.h"
#include "tests/conversion/reference_skk_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  size_t split = data[0] * bytes.size() / 255;
  Tsumiki::TSkkDictionary dictionary;
  Tsumiki::ReferenceTable reference;
  for (const std::string& file : {bytes.substr(0, split), bytes.substr(split)}) {
    dictionary.load(file);
    Tsumiki::referenceSkkRead(file, reference);
  }
  size_t withCandidates = 0;
  for (const auto& [reading, candidates] : reference) {
    if (dictionary.search(reading) != candidates) std::abort();
    if (!candidates.empty()) ++withCandidates;
  }
  if (dictionary.readingCount() != withCandidates) std::abort();
  return 0;
}
