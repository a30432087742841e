#include "conversion/appropriate_word.h"

namespace Tsumiki {

TAppropriateWord::~TAppropriateWord() = default;

void TAppropriateWord::setAttribute(std::string name, std::string value) {
  if (name == "id") id = value;
}

void TAppropriateWord::setStoreWithNext() {}

bool TAppropriateWord::hasHeadword() { return !headword().empty(); }

std::string TAppropriateWord::headword() const { return std::string(); }

void TAppropriateWordHolder::setStoreWithNext() {
  if (auto word = defaultWord.lock()) word->setStoreWithNext();
}

bool TAppropriateWordHolder::hasHeadword() {
  auto word = defaultWord.lock();
  return word ? word->hasHeadword() : false;
}

void TAppropriateWordHolder::registerWord(std::string id, boost::shared_ptr<TAppropriateWord> word) {
  words.emplace(id, word);
  if (defaultWord.expired()) defaultWord = word;
}

boost::weak_ptr<TAppropriateWord> TAppropriateWordHolder::findWord(const std::string& id) const {
  if (words.size() <= 1) return defaultWord;
  auto found = words.find(id);
  return found == words.end() ? boost::weak_ptr<TAppropriateWord>() : found->second;
}

}  // namespace Tsumiki
