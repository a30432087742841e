#include "conversion/appropriate_word.h"

#include <algorithm>
#include <boost/pointer_cast.hpp>
#include <functional>
#include <string_view>
#include <utility>

#include "conversion/base_dictionary.h"
#include "conversion/kana_change.h"
#include "conversion/learning_dictionary.h"
#include "items/holder.h"
#include "text/sjis_char_separator.h"

namespace Tsumiki {

// Saving here, before the members go, is what writes the learning dictionaries at exit. A host
// that has just saved them (and seen it succeed) spares them a second write.
TAppropriateWord::~TAppropriateWord() {
  if (!learningSaved) saveLearning();
}

bool TAppropriateWord::saveLearning() {
  bool saved = true;
  for (auto& weak : learningDictionaries) {
    if (auto dictionary = weak.lock()) saved = dictionary->save() && saved;
  }
  learningSaved = saved;
  return saved;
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
  countedTotals.clear();
  composed += token;
  TokenEntry entry;
  entry.reading = std::move(token);
  entry.candidates = TCandidateList(dictionaries, composed);
  tokens.push_front(std::move(entry));
}

bool TAppropriateWord::mayShadow(std::size_t n) {
  TokenEntry& entry = tokens[n];
  if (entry.shadows < 0) {
    entry.shadows = 0;
    const std::string& tail = entry.reading;
    for (std::size_t i = 0; i < entry.candidates.size() && !entry.shadows; ++i) {
      const std::string_view word = entry.candidates[i];
      entry.shadows = word.size() >= tail.size() &&
                      word.compare(word.size() - tail.size(), tail.size(), tail) == 0;
    }
  }
  return entry.shadows != 0;
}

// The same output text is never offered twice: an older candidate that, followed by the kana
// typed after it, spells a candidate of a newer entry gives way to that one.
bool TAppropriateWord::reachOffered(std::size_t e, std::size_t count) {
  TokenEntry& entry = tokens[e];
  if (e == 0) return entry.candidates.reach(count);
  if (entry.filteredBy == e) {  // up to date: often all that a walk past this entry needs
    if (entry.offered.size() >= count) return true;
    if (entry.candidates.complete() && entry.checked == entry.candidates.size()) return false;
  }
  std::size_t stemEnd = composed.size();
  for (std::size_t n = 0; n < e; ++n) stemEnd -= tokens[n].reading.size();
  std::string spelt;
  // Whether `word` followed by its kana spells a candidate of one of the newest `newer` entries
  // (the newest is 0; the kana run from the end of this entry to the end of entry n).
  auto shadowed = [&](std::string_view word, std::size_t newer) {
    std::size_t suffixEnd = stemEnd;
    for (std::size_t n = e; n-- > 0;) {
      suffixEnd += tokens[n].reading.size();
      if (n >= newer || !mayShadow(n)) continue;  // none of its words ends with its own kana
      spelt.assign(word).append(composed, stemEnd, suffixEnd - stemEnd);
      if (tokens[n].candidates.contains(spelt)) return true;
    }
    return false;
  };
  // Tokens added since the offered candidates were worked out may shadow some of them.
  if (entry.filteredBy < e) {
    const std::size_t added = e - entry.filteredBy;
    auto& offered = entry.offered;
    offered.erase(std::remove_if(offered.begin(), offered.end(),
                                 [&](uint32_t p) { return shadowed(entry.candidates[p], added); }),
                  offered.end());
    entry.filteredBy = e;
  }
  while (entry.offered.size() < count && entry.candidates.reach(entry.checked + 1)) {
    if (!shadowed(entry.candidates[entry.checked], e)) {
      entry.offered.push_back(static_cast<uint32_t>(entry.checked));
    }
    ++entry.checked;
  }
  return entry.offered.size() >= count;
}

std::size_t TAppropriateWord::offeredCount(std::size_t e) const {
  return e == 0 ? tokens[0].candidates.size() : tokens[e].offered.size();
}

std::string_view TAppropriateWord::offeredWord(std::size_t e, std::size_t position) const {
  const TokenEntry& entry = tokens[e];
  return entry.candidates[e == 0 ? position : entry.offered[position]];
}

void TAppropriateWord::clear() {
  currentIndex = kNothing;
  countedTotals.clear();
  tokens.clear();
  composed.clear();
}

void TAppropriateWord::rebuildWithout(bool newest) {
  if (tokens.empty()) return;
  currentIndex = kNothing;
  std::deque<TokenEntry> old;
  old.swap(tokens);
  composed.clear();
  countedTotals.clear();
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

  // Each entry is read only as far as the index needs: up to the position asked for in the
  // entry that holds it, to the end in the newer ones (which it counts past). Entries counted
  // past once are not walked again until the tokens change.
  const auto position = static_cast<std::size_t>(index);
  std::size_t e = static_cast<std::size_t>(
      std::upper_bound(countedTotals.begin(), countedTotals.end(), position) -
      countedTotals.begin());
  std::size_t newer = e == 0 ? 0 : countedTotals[e - 1];  // candidates of the newer entries
  bool found = e < countedTotals.size();
  for (; !found && e < tokens.size(); ++e) {
    if (reachOffered(e, position - newer + 1)) {
      found = true;
      break;
    }
    newer += offeredCount(e);
    countedTotals.push_back(newer);
  }
  if (!found) return;
  currentIndex = index;
  selectedWord = std::string(offeredWord(e, position - newer));
  std::size_t newerReadings = 0;
  for (std::size_t r = e; r-- > 0;) {
    restTokens.push_back(tokens[r].reading);
    newerReadings += tokens[r].reading.size();
  }
  selectedReading = composed.substr(0, composed.size() - newerReadings);
}

std::string TAppropriateWord::wordText(int index) {
  select(index);
  std::string text = selectedWord;
  for (const std::string& rest : restTokens) text += rest;
  return text;
}

void TAppropriateWord::storeLearning(std::string reading, std::string word) {
  learningSaved = false;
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

bool TAppropriateWordHolder::saveLearning() {
  bool saved = TAppropriateWord::saveLearning();
  for (const auto& entry : words) saved = entry.second->saveLearning() && saved;
  return saved;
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

void TAppropriateWordHolder::adoptWord(boost::shared_ptr<TWordItem> word) {
  if (auto item = boost::dynamic_pointer_cast<TAppropriateWord>(word))
    registerWord(item->getId(), item);
}

boost::shared_ptr<TWordItem> TAppropriateWordHolder::lookUpWord(const std::string& id) {
  if (boost::shared_ptr<TAppropriateWord> word = findWord(id).lock()) return word;
  return boost::static_pointer_cast<TAppropriateWord>(shared_from_this());
}

boost::shared_ptr<TAppropriateWord> findAppropriateWord(THolder& holder, const std::string& id) {
  return boost::dynamic_pointer_cast<TAppropriateWord>(holder.findWordItem(id).lock());
}

}  // namespace Tsumiki
