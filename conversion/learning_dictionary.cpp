#include "conversion/learning_dictionary.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <iterator>
#include <limits>
#include <sstream>

#include "conversion/dictionary_file.h"
#include "conversion/program_directory.h"

namespace Tsumiki {
namespace {

// Leading decimal digits, saturating; nothing when `text` does not start with one.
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

// After every pair with a count of at least `count`.
void insertByCount(TLearningDictionary::WordList& words, uint32_t count, std::string word) {
  auto place = std::upper_bound(
      words.begin(), words.end(), count,
      [](uint32_t c, const TLearningDictionary::CountedWord& pair) { return c > pair.first; });
  words.emplace(place, count, std::move(word));
}

// Whether `text` reads back as itself from a line of the file: the reader takes a space, "/",
// "\\" and a line feed outside double-byte characters as delimiters, ";" at the start of a line
// as a comment, and a lead byte as the start of a double-byte character.
bool fitsLine(const std::string& text, bool isReading) {
  if (isReading && !text.empty() && text[0] == ';') return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      if (++i >= text.size()) return false;  // a lone lead byte would swallow the delimiter
      continue;
    }
    if (byte == ' ' || byte == '/' || byte == '\\' || byte == '\n') return false;
  }
  return true;
}

}  // namespace

TLearningDictionary::TLearningDictionary() = default;

TLearningDictionary::~TLearningDictionary() = default;

void TLearningDictionary::setAttribute(std::string name, std::string value) {
  if (name == "href") {
    // A second "href" names the file anew rather than gluing two paths together.
    path = resolveHref(value);
    loadFile(path);
  } else if (name == "maxcount" || name == "MaxCount") {
    size_t start = 0;
    while (start < value.size() && std::isspace(static_cast<unsigned char>(value[start]))) ++start;
    parseCount(value, start, maxCount);
  }
}

std::vector<std::string> TLearningDictionary::search(std::string reading) {
  std::vector<std::string> words;
  auto found = entries.find(reading);
  if (found == entries.end()) return words;
  words.reserve(found->second.size());
  for (const CountedWord& pair : found->second) words.push_back(pair.second);
  return words;
}

void TLearningDictionary::addWord(std::string reading, std::string word, uint32_t count) {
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

void TLearningDictionary::save() {
  if (path.empty()) return;
  std::ostringstream out;
  write(out);
  std::string error;
  if (!replaceFile(path, out.str(), error)) std::cerr << "tsumiki: " << error << '\n';
}

void TLearningDictionary::read(std::istream& in) {
  readText(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

bool TLearningDictionary::loadFile(const std::string& file) {
  std::string bytes;
  if (!readWholeFile(file, bytes)) return false;
  readText(bytes);
  return true;
}

void TLearningDictionary::write(std::ostream& out) const {
  out << ";; okuri-ari entries.\n;; okuri-nasi entries.\n";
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

void TLearningDictionary::readText(const std::string& bytes) {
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
    if (byte >= 0x80) {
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
          if (pending > maxCount) pending = maxCount;
          addWord(key, word, pending);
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

}  // namespace Tsumiki
