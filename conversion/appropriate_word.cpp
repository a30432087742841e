#include "conversion/appropriate_word.h"

#include <algorithm>
#include <boost/pointer_cast.hpp>
#include <functional>
#include <string_view>
#include <utility>

#include "conversion/base_dictionary.h"
#include "conversion/kana_change.h"
#include "conversion/learning_dictionary.h"
#include "conversion/sjis_char_separator.h"

namespace Tsumiki {

namespace {

bool endsWith(const std::string& text, const char* tail, std::size_t tailSize) {
  return text.size() >= tailSize && text.compare(text.size() - tailSize, tailSize, tail) == 0;
}

}  // namespace

void TAppropriateWord::OfferedWords::clear() {
  slots.clear();
  used = 0;
}

bool TAppropriateWord::OfferedWords::insert(const std::vector<std::string>& words,
                                            const std::string& word) {
  // Short lists are scanned; longer ones go through the table, grown (and refilled) at half load.
  constexpr std::size_t kScanned = 16;
  if (words.size() < kScanned) {
    for (const std::string& known : words) {
      if (known == word) return false;
    }
    if (words.size() + 1 < kScanned) return true;
  }
  if ((used + 1) * 2 > slots.size()) {
    slots.assign(std::max<std::size_t>(64, slots.size() * 2), kEmpty);
    used = 0;
    for (std::size_t i = 0; i < words.size(); ++i) place(words, words[i], static_cast<uint32_t>(i));
  }
  return place(words, word, static_cast<uint32_t>(words.size()));
}

bool TAppropriateWord::OfferedWords::place(const std::vector<std::string>& words,
                                           const std::string& word, uint32_t position) {
  const std::size_t mask = slots.size() - 1;
  for (std::size_t slot = std::hash<std::string>()(word) & mask;; slot = (slot + 1) & mask) {
    if (slots[slot] == kEmpty) {
      slots[slot] = position;
      ++used;
      return true;
    }
    if (slots[slot] < words.size() && words[slots[slot]] == word) return false;
  }
}

// Saving here, before the members go, is what writes the learning dictionaries at exit.
TAppropriateWord::~TAppropriateWord() {
  for (auto& weak : learningDictionaries) {
    if (auto dictionary = weak.lock()) dictionary->save();
  }
}

void TAppropriateWord::setAttribute(std::string name, std::string value) {
  if (name == "id") id = std::move(value);
}

void TAppropriateWord::addChild(boost::shared_ptr<TItem> child) {
  auto dictionary = boost::dynamic_pointer_cast<TBaseDictionary>(child);
  if (!dictionary) return;
  dictionaries.push_back(dictionary);
  if (auto learning = boost::dynamic_pointer_cast<TLearningDictionary>(dictionary)) {
    learningDictionaries.push_back(learning);
  }
}

void TAppropriateWord::setStoreWithNext() { storeWithNext = true; }

bool TAppropriateWord::hasHeadword() { return !headword().empty(); }

void TAppropriateWord::addToken(std::string token) {
  currentIndex = kNothing;
  composed += token;
  tokens.push_front(TokenEntry{std::move(token), {}});
  offered.clear();
  for (auto& dictionary : dictionaries) {
    for (std::string& word : dictionary->search(composed)) addCandidate(std::move(word));
  }
}

// The same output text is never offered twice: an older candidate that, followed by the kana
// typed after it, spells the new candidate gives way to the candidate of the longer reading.
void TAppropriateWord::addCandidate(std::string word) {
  TokenEntry& newest = tokens.front();
  if (!offered.insert(newest.candidates, word)) return;
  currentIndex = kNothing;

  // The kana after an older entry is the end of the headword from that entry's end on.
  std::size_t suffixStart = composed.size() - newest.reading.size();
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    const std::size_t suffixSize = composed.size() - suffixStart;
    // Every longer suffix ends with this one: once the word stops ending with it, none match.
    if (!endsWith(word, composed.data() + suffixStart, suffixSize)) break;
    const std::size_t stemSize = word.size() - suffixSize;
    auto& candidates = tokens[i].candidates;
    for (auto it = candidates.begin(); it != candidates.end();) {
      if (it->size() == stemSize && word.compare(0, stemSize, *it) == 0) {
        it = candidates.erase(it);
      } else {
        ++it;
      }
    }
    suffixStart -= tokens[i].reading.size();
  }
  newest.candidates.push_back(std::move(word));
}

void TAppropriateWord::clear() {
  currentIndex = kNothing;
  tokens.clear();
  composed.clear();
}

void TAppropriateWord::rebuildWithout(bool newest) {
  if (tokens.empty()) return;
  currentIndex = kNothing;
  std::deque<TokenEntry> old;
  old.swap(tokens);
  composed.clear();
  if (newest) {
    old.pop_front();
  } else {
    old.pop_back();
  }
  for (auto it = old.rbegin(); it != old.rend(); ++it) addToken(std::move(it->reading));
}

void TAppropriateWord::modifyTokens(int code) {
  if (tokens.empty()) return;
  switch (code) {
    case -1: {
      std::string newest = tokens.front().reading;
      rebuildWithout(true);
      addToken(kanaChange()->ToDakuon(newest));
      break;
    }
    case -2: {
      std::string newest = tokens.front().reading;
      rebuildWithout(true);
      addToken(kanaChange()->ToHanDakuon(newest));
      break;
    }
    case -3:
      rebuildWithout(true);
      break;
    case -4:
      rebuildWithout(false);
      break;
    default:
      break;
  }
}

void TAppropriateWord::select(int index) {
  // Every change of the tokens resets currentIndex, so a repeated index is still valid.
  if (index == currentIndex && index != kNothing) return;
  restTokens.clear();
  currentIndex = kNothing;
  selectedReading.clear();
  selectedWord.clear();
  if (index < kKatakana) return;
  if (index == kKatakana) {
    currentIndex = kKatakana;
    selectedReading = composed;
    selectedWord = kanaChange()->ToKatakana(composed);
    return;
  }
  if (index == kAsTyped) {
    currentIndex = kAsTyped;
    selectedReading = selectedWord = composed;
    return;
  }

  std::size_t newer = 0;  // candidates of the entries newer than the one looked at
  std::size_t newerReadings = 0;
  const auto position = static_cast<std::size_t>(index);
  for (std::size_t e = 0; e < tokens.size(); ++e) {
    const TokenEntry& entry = tokens[e];
    if (newer + entry.candidates.size() > position) {
      currentIndex = index;
      selectedWord = entry.candidates[position - newer];
      for (std::size_t r = e; r-- > 0;) restTokens.push_back(tokens[r].reading);
      selectedReading = composed.substr(0, composed.size() - newerReadings);
      return;
    }
    newer += entry.candidates.size();
    newerReadings += entry.reading.size();
  }
}

std::string TAppropriateWord::wordText(int index) {
  select(index);
  std::string text = selectedWord;
  for (const std::string& rest : restTokens) text += rest;
  return text;
}

void TAppropriateWord::storeLearning(std::string reading, std::string word) {
  for (auto& weak : learningDictionaries) {
    if (auto dictionary = weak.lock()) dictionary->addWord(reading, word, 1);
  }
}

void TAppropriateWord::learn(int index) {
  if (index < kKatakana) return;
  select(index);
  const std::string reading = pendingReading + selectedReading;
  const std::string word = pendingWord + selectedWord;
  if (reading == word) {
    storeLearning(reading, word);
  } else {
    // Learn the stem, then every longer reading made by adding back the shared ending (such
    // as okurigana) and the kana typed after the covered part.
    std::vector<std::string> readingChars = TSjisCharSeparator::split(selectedReading);
    std::vector<std::string> wordChars = TSjisCharSeparator::split(selectedWord);
    std::deque<std::string> tail(restTokens.begin(), restTokens.end());
    while (!readingChars.empty() && !wordChars.empty() && readingChars.back() == wordChars.back()) {
      tail.push_front(readingChars.back());
      readingChars.pop_back();
      wordChars.pop_back();
    }
    for (const std::string& c : readingChars) pendingReading += c;
    for (const std::string& c : wordChars) pendingWord += c;
    storeLearning(pendingReading, pendingWord);
    for (const std::string& text : tail) {
      pendingReading += text;
      pendingWord += text;
      storeLearning(pendingReading, pendingWord);
    }
  }
  if (!storeWithNext) {
    pendingReading.clear();
    pendingWord.clear();
  }
  storeWithNext = false;
}

void TAppropriateWordHolder::setStoreWithNext() {
  if (auto word = defaultWord.lock()) word->setStoreWithNext();
}

bool TAppropriateWordHolder::hasHeadword() {
  auto word = defaultWord.lock();
  return word ? word->hasHeadword() : false;
}

void TAppropriateWordHolder::registerWord(std::string id,
                                          boost::shared_ptr<TAppropriateWord> word) {
  words.emplace(std::move(id), word);
  if (defaultWord.expired()) defaultWord = word;
}

boost::weak_ptr<TAppropriateWord> TAppropriateWordHolder::findWord(const std::string& id) const {
  if (words.size() <= 1) return defaultWord;
  auto found = words.find(id);
  return found == words.end() ? boost::weak_ptr<TAppropriateWord>() : found->second;
}

}  // namespace Tsumiki
