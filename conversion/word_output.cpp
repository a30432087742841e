#include "conversion/word_output.h"

#include <utility>

#include "conversion/appropriate_word.h"
#include "conversion/composition_actions.h"
#include "conversion/send_ime_chars.h"
#include "items/text_rules.h"

namespace Tsumiki {

void TSendImeWord::setAttribute(std::string name, std::string value) {
  name = toLowerAscii(std::move(name));
  if (name == "index") {
    const std::string lowered = toLowerAscii(value);
    if (lowered == "asis") {
      index = TAppropriateWord::kAsTyped;
    } else if (lowered == "katakana") {
      index = TAppropriateWord::kKatakana;
    } else if (auto number = readDecimal(value)) {
      index = *number;
    }
  } else if (name == "idref") {
    idref = std::move(value);
  }
}

std::string TSendImeWord::choiceText() const {
  auto word = findComposition(lockHolder(), idref);
  if (!word) return std::string();
  return index == TAppropriateWord::kAsTyped ? word->headword() : word->wordText(index);
}

bool TSendImeWord::execute() {
  std::string text;
  {
    auto word = findComposition(lockHolder(), idref);
    if (!word) return true;
    text = choiceText();
    word->learn(index);
  }
  // Learnt before it is typed, and not held while typing: a display lost meanwhile ends the
  // program inside the call, after releasing the tree, and the composition saves its learning
  // dictionaries only when it goes.
  SendImeChars(text);
  if (auto word = findComposition(lockHolder(), idref)) word->clear();
  return true;
}

std::string TSendImeWord::getGuideWord() { return choiceText(); }

bool TStoreLearningDictionaryWithNext::execute() {
  if (auto word = findComposition(lockHolder(), idref)) word->setStoreWithNext();
  return true;
}

}  // namespace Tsumiki
