#include "conversion/learning_table.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <limits>
#include <ostream>
#include <sstream>
#include <string_view>
#include <unordered_map>

#include "text/sjis_char.h"

namespace Tsumiki {
namespace {

// After every pair with a count of at least `count`.
void insertByCount(TLearningTable::WordList& words, uint32_t count, std::string word) {
  auto place = std::upper_bound(
      words.begin(), words.end(), count,
      [](uint32_t c, const TLearningTable::CountedWord& pair) { return c > pair.first; });
  words.emplace(place, count, std::move(word));
}

// Whether `text` reads back as itself from a line of the file: the reader takes a space, "/",
// "\\" and a line feed outside double-byte characters as delimiters, ";" at the start of a line
// as a comment, and a lead byte as the start of a double-byte character.
bool fitsLine(const std::string& text, bool isReading) {
  if (isReading && !text.empty() && text[0] == ';') return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (isSjisLeadByte(byte)) {
      if (++i >= text.size()) return false;  // a lone lead byte would swallow the delimiter
      continue;
    }
    if (byte == ' ' || byte == '/' || byte == '\\' || byte == '\n') return false;
  }
  return true;
}

// The words of one reading while a file is read. addWord keeps a list sorted by count, equal
// counts in the order they got their count; here each word keeps its count and the moment it
// got it, and the list is sorted once at the end. Same order, without a scan and a shift of
// the list per word.
class StagedReading {
 public:
  void seed(const TLearningTable::WordList& words) {
    for (const auto& pair : words)
      add(pair.second, pair.first, std::numeric_limits<uint32_t>::max());
  }
  void add(const std::string& word, uint32_t count, uint32_t maxCount) {
    if (count > maxCount) count = maxCount;
    auto found = index.find(word);
    if (found == index.end()) {
      items.push_back(Item{count, next++, word});
      index.emplace(items.back().word, items.size() - 1);
      return;
    }
    Item& item = items[found->second];
    if (item.count == maxCount) return;
    const uint64_t sum = uint64_t(item.count) + count;
    item.count = sum < maxCount ? static_cast<uint32_t>(sum) : maxCount;
    item.order = next++;
  }
  TLearningTable::WordList finish() {
    std::vector<Item*> sorted;
    sorted.reserve(items.size());
    for (Item& item : items) sorted.push_back(&item);
    std::sort(sorted.begin(), sorted.end(), [](const Item* a, const Item* b) {
      return a->count != b->count ? a->count > b->count : a->order < b->order;
    });
    TLearningTable::WordList words;
    words.reserve(sorted.size());
    for (Item* item : sorted) words.emplace_back(item->count, std::move(item->word));
    return words;
  }

 private:
  struct Item {
    uint32_t count;
    uint64_t order;
    std::string word;
  };
  std::deque<Item> items;  // a deque: the index points into the words, which must not move
  std::unordered_map<std::string_view, size_t> index;
  uint64_t next = 0;
};

}  // namespace

bool parseCount(const std::string& text, size_t start, uint32_t& value) {
  if (start >= text.size() || !std::isdigit(static_cast<unsigned char>(text[start]))) return false;
  uint64_t number = 0;
  for (size_t i = start; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
       ++i) {
    number = number * 10 + static_cast<unsigned>(text[i] - '0');
    if (number > std::numeric_limits<uint32_t>::max())
      number = std::numeric_limits<uint32_t>::max();
  }
  value = static_cast<uint32_t>(number);
  return true;
}

void TLearningTable::addWord(std::string reading, std::string word, uint32_t count,
                             uint32_t maxCount) {
  if (count > maxCount) count = maxCount;
  if (reading.empty() || word.empty()) return;
  auto entry = entries.find(reading);
  if (entry == entries.end()) {
    entries.emplace(std::move(reading), WordList{CountedWord(count, std::move(word))});
    return;
  }
  WordList& words = entry->second;
  auto old = std::find_if(words.begin(), words.end(),
                          [&](const CountedWord& pair) { return pair.second == word; });
  if (old == words.end()) {
    insertByCount(words, count, std::move(word));
    return;
  }
  if (old->first == maxCount) return;
  uint64_t sum = uint64_t(old->first) + count;
  uint32_t updated = sum < maxCount ? static_cast<uint32_t>(sum) : maxCount;
  words.erase(old);
  insertByCount(words, updated, std::move(word));
}

void TLearningTable::readText(const std::string& bytes, uint32_t maxCount) {
  std::map<std::string, StagedReading> staged;
  StagedReading* current = nullptr;
  std::string currentKey;
  auto add = [&](const std::string& key, const std::string& word, uint32_t count) {
    if (!current || key != currentKey) {
      auto [place, added] = staged.try_emplace(key);
      if (added) {
        auto existing = entries.find(key);
        if (existing != entries.end()) place->second.seed(existing->second);
      }
      current = &place->second;
      currentKey = key;
    }
    current->add(word, count, maxCount);
  };

  forEachPair(bytes, add);
  for (auto& [reading, words] : staged) entries[reading] = words.finish();
}

void TLearningTable::forEachPair(
    const std::string& bytes,
    const std::function<void(const std::string&, const std::string&, uint32_t)>& add) {
  std::string key;
  std::string word;
  std::string count = "1";
  std::string* target = &key;
  size_t i = 0;
  const size_t n = bytes.size();
  // Text mode: a CR LF pair is one LF.
  auto get = [&](unsigned char& byte) {
    if (i >= n) return false;
    byte = static_cast<unsigned char>(bytes[i++]);
    if (byte == '\r' && i < n && bytes[i] == '\n') {
      byte = '\n';
      ++i;
    }
    return true;
  };
  unsigned char byte;
  while (get(byte)) {
    if (isSjisLeadByte(byte)) {
      // A lead byte takes the next byte along, so a second byte 0x5C or 0x2F is text.
      target->push_back(static_cast<char>(byte));
      if (get(byte)) target->push_back(static_cast<char>(byte));
      continue;
    }
    switch (byte) {
      case '\n':
        key.clear();
        word.clear();
        count = "1";
        target = &key;
        break;
      case '/': {
        if (!key.empty() && !word.empty()) {
          uint32_t pending = 1;
          parseCount(count, 0, pending);
          add(key, word, pending);
        }
        word.clear();
        count = "1";
        target = &word;
        break;
      }
      case '\\':
        count = "0";
        target = &count;
        break;
      case ' ':
        target = &word;
        break;
      case ';':
        if (key.empty()) {
          while (get(byte) && byte != '\n') {
          }
          break;
        }
        [[fallthrough]];
      default:
        target->push_back(static_cast<char>(byte));
        break;
    }
  }
}

void TLearningTable::write(std::ostream& out) const {
  out << kLearningHeader;
  // Pairs the format cannot hold are left out: written, they would read back as other, wrong
  // entries (a candidate such as "1/2", or a reading with a space).
  for (const auto& entry : entries) {
    if (!fitsLine(entry.first, true)) continue;
    std::string line = entry.first + " /";
    bool any = false;
    for (const CountedWord& pair : entry.second) {
      if (!fitsLine(pair.second, false)) continue;
      line += pair.second + '\\' + std::to_string(pair.first) + '/';
      any = true;
    }
    if (any) out << line << '\n';
  }
  out.flush();
}

std::string TLearningTable::text() const {
  std::ostringstream out;
  write(out);
  return out.str();
}

}  // namespace Tsumiki
