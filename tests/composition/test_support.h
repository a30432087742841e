// Shared helpers of the composition tests: Shift_JIS literals and a dictionary made of a table.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "conversion/base_dictionary.h"
#include "conversion/cp932.h"

namespace Tsumiki::testing {

// Tests are written in UTF-8; the engine speaks Shift_JIS.
inline std::string sj(const std::string& utf8) { return utf8ToCp932(utf8).value(); }
inline std::string u8(const std::string& sjis) { return cp932ToUtf8Escaped(sjis); }

// Answers readings from a fixed table (UTF-8 in the test, Shift_JIS inside) and counts searches.
class TableDictionary : public TBaseDictionary {
 public:
  explicit TableDictionary(const std::map<std::string, std::vector<std::string>>& utf8Entries) {
    for (const auto& [reading, words] : utf8Entries) {
      auto& list = entries[sj(reading)];
      for (const auto& word : words) list.push_back(sj(word));
    }
  }
  std::vector<std::string> search(std::string reading) override {
    ++searches;
    auto found = entries.find(reading);
    return found == entries.end() ? std::vector<std::string>() : found->second;
  }
  int searches = 0;

 private:
  std::map<std::string, std::vector<std::string>> entries;
};

}  // namespace Tsumiki::testing
