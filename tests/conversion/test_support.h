// Shared helpers of the composition tests: Shift_JIS literals and a dictionary made of a table.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "config/element_registry.h"
#include "conversion/appropriate_word.h"
#include "conversion/base_dictionary.h"
#include "conversion/learning_dictionary.h"
#include "text/cp932.h"

namespace Tsumiki::testing {

// Tests are written in UTF-8; the engine speaks Shift_JIS.
inline std::string sj(const std::string& utf8) { return utf8ToCp932(utf8).value(); }
inline std::string u8(const std::string& sjis) { return cp932ToUtf8Escaped(sjis); }

// The item the configuration reader would make for element `name`.
inline boost::shared_ptr<TItem> makeElement(const char* name) {
  for (std::size_t i = 0; i < elementEntryCount(); ++i) {
    if (std::strcmp(elementEntries()[i].name, name) == 0) {
      return boost::shared_ptr<TItem>(elementEntries()[i].create());
    }
  }
  ADD_FAILURE() << "no element " << name;
  return boost::make_shared<TAppropriateWord>();
}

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

inline boost::shared_ptr<TableDictionary> tableDictionary(
    const std::map<std::string, std::vector<std::string>>& utf8Entries) {
  return boost::make_shared<TableDictionary>(utf8Entries);
}

// Every (reading, word, count) of a learning dictionary as "reading/word/count" in UTF-8,
// sorted.
inline std::vector<std::string> learnt(const TLearningDictionary& dictionary) {
  std::vector<std::string> lines;
  for (const auto& [reading, words] : dictionary.getEntries()) {
    for (const auto& [count, word] : words) {
      lines.push_back(u8(reading) + "/" + u8(word) + "/" + std::to_string(count));
    }
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace Tsumiki::testing
