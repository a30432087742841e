#include "conversion/skk_dictionary.h"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <iterator>
#include <limits>

#include "conversion/dictionary_file.h"
#include "conversion/program_directory.h"

namespace Tsumiki {
namespace {

// Reads the bytes of a file opened in text mode: a CR LF pair counts as one LF.
class TextBytes {
 public:
  explicit TextBytes(std::string_view bytes) : bytes(bytes) {}
  bool get(unsigned char& byte) {
    if (position >= bytes.size()) return false;
    byte = static_cast<unsigned char>(bytes[position++]);
    if (byte == '\r' && position < bytes.size() && bytes[position] == '\n') {
      byte = '\n';
      ++position;
    }
    return true;
  }

 private:
  std::string_view bytes;
  size_t position = 0;
};

}  // namespace

TSkkDictionary::TSkkDictionary() : firsts{0} {}

TSkkDictionary::~TSkkDictionary() = default;

void TSkkDictionary::setAttribute(std::string name, std::string value) {
  if (name == "href") {
    loadFile(resolveHref(value));
  } else if (name == "locale" || name == "Locale") {
    locale = value;
  }
}

std::vector<std::string> TSkkDictionary::search(std::string reading) {
  std::vector<std::string> words;
  long index = find(reading);
  if (index < 0) return words;
  words.reserve(firsts[index + 1] - firsts[index]);
  for (uint32_t i = firsts[index]; i < firsts[index + 1]; ++i)
    words.emplace_back(view(candidates[i]));
  return words;
}

long TSkkDictionary::find(std::string_view reading) const {
  // std::string_view compares as unsigned bytes, the order of the index.
  auto found = std::lower_bound(keys.begin(), keys.end(), reading,
                                [this](Span key, std::string_view r) { return view(key) < r; });
  if (found == keys.end() || view(*found) != reading) return -1;
  return static_cast<long>(found - keys.begin());
}

bool TSkkDictionary::loadFile(const std::string& path) {
  std::string bytes;
  if (!readWholeFile(path, bytes)) return false;
  load(bytes);
  return true;
}

void TSkkDictionary::load(std::istream& in) {
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  load(bytes);
}

void TSkkDictionary::load(std::string_view bytes) {
  // Offsets are 32-bit; every stored byte comes from the input at most once.
  if (bytes.size() > std::numeric_limits<uint32_t>::max() - text.size()) return;

  // Pass 1: the byte-level reader. Keys are stored once per line at their first space, each
  // candidate at the "/" that ends it; both go to the end of `text`.
  struct Found {
    uint32_t key;  // index into lineKeys
    Span candidate;
  };
  std::vector<Span> lineKeys;
  std::vector<Found> found;
  auto store = [this](const std::string& buffer) {
    Span span{static_cast<uint32_t>(text.size()), static_cast<uint32_t>(buffer.size())};
    text += buffer;
    return span;
  };

  text.reserve(text.size() + bytes.size());
  TextBytes in(bytes);
  std::string key;
  std::string candidate;
  bool targetIsKey = true;
  bool keyStored = false;  // the key buffer's text is in lineKeys.back()
  unsigned char byte;
  bool reading = true;
  while (reading && in.get(byte)) {
    std::string& target = targetIsKey ? key : candidate;
    if (byte >= 0x80) {
      // A lead byte takes the next byte along, whatever it is.
      target.push_back(static_cast<char>(byte));
      if (in.get(byte)) target.push_back(static_cast<char>(byte));
      if (targetIsKey) keyStored = false;
      continue;
    }
    switch (byte) {
      case '\n':
        targetIsKey = true;
        key.clear();
        candidate.clear();
        keyStored = false;
        break;
      case '/':
        if (!candidate.empty() && keyStored)
          found.push_back({static_cast<uint32_t>(lineKeys.size() - 1), store(candidate)});
        candidate.clear();
        break;
      case ' ':
        if (!keyStored) {
          lineKeys.push_back(store(key));
          keyStored = true;
        }
        targetIsKey = false;
        break;
      case ';':
        if (key.empty()) {
          // A comment: skip to the end of the line, leaving the buffers as they are. A NUL in
          // it ends the reading.
          while (in.get(byte) && byte != '\n') {
            if (byte == 0) {
              reading = false;
              break;
            }
          }
          break;
        }
        [[fallthrough]];
      default:
        target.push_back(static_cast<char>(byte));
        if (targetIsKey) keyStored = false;
        break;
    }
  }
  if (found.empty()) return;

  // Pass 2: merge with what is loaded already. Old keys come first in `all`, so their
  // candidates keep their place before the new ones of the same key.
  const uint32_t oldCount = static_cast<uint32_t>(keys.size());
  std::vector<Span> all(keys);
  all.insert(all.end(), lineKeys.begin(), lineKeys.end());
  std::vector<uint32_t> order(all.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return view(all[a]) < view(all[b]); });

  std::vector<uint32_t> unique(all.size());  // index in `all` -> index of its merged key
  std::vector<Span> mergedKeys;
  for (uint32_t i = 0; i < order.size(); ++i) {
    if (i == 0 || view(all[order[i]]) != view(all[order[i - 1]]))
      mergedKeys.push_back(all[order[i]]);
    unique[order[i]] = static_cast<uint32_t>(mergedKeys.size() - 1);
  }

  std::vector<uint32_t> counts(mergedKeys.size() + 1, 0);
  for (uint32_t i = 0; i < oldCount; ++i) counts[unique[i]] += firsts[i + 1] - firsts[i];
  for (const Found& f : found) ++counts[unique[oldCount + f.key]];

  // Keys without candidates are left out: they answer like unknown ones.
  std::vector<Span> newKeys;
  std::vector<uint32_t> newFirsts{0};
  std::vector<uint32_t> slot(mergedKeys.size());  // next free candidate slot per merged key
  for (uint32_t u = 0; u < mergedKeys.size(); ++u) {
    if (counts[u] == 0) continue;
    slot[u] = newFirsts.back();
    newKeys.push_back(mergedKeys[u]);
    newFirsts.push_back(newFirsts.back() + counts[u]);
  }
  std::vector<Span> newCandidates(newFirsts.back());
  for (uint32_t i = 0; i < oldCount; ++i)
    for (uint32_t c = firsts[i]; c < firsts[i + 1]; ++c)
      newCandidates[slot[unique[i]]++] = candidates[c];
  for (const Found& f : found) newCandidates[slot[unique[oldCount + f.key]]++] = f.candidate;

  keys = std::move(newKeys);
  firsts = std::move(newFirsts);
  candidates = std::move(newCandidates);
}

}  // namespace Tsumiki
