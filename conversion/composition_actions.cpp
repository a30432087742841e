/*
 * Turns the attributes of action items into edits of a candidate-word item. setAttribute stores
 * the idref, and execute later looks the item up through the holder and calls addToken, clear or
 * modifyTokens on it. The edits other than TInputIme share that lookup through
 * TCompositionEdit::composition and differ in the call they make and in their guide word.
 */
#include "conversion/composition_actions.h"

#include <utility>

#include "conversion/appropriate_word.h"
#include "conversion/label_translation.h"
#include "items/holder.h"
#include "items/text_rules.h"

namespace Tsumiki {

namespace {

const char kVoicedMark[] = "\x81\x4A";      // Shift_JIS of the voiced sound mark
const char kSemiVoicedMark[] = "\x81\x4B";  // and of the semi-voiced one

}  // namespace

// A null holder gives a null item, which is why callers test the result before they use it.
boost::shared_ptr<TAppropriateWord> findComposition(const boost::shared_ptr<THolder>& holder,
                                                    const std::string& idref) {
  return holder ? findAppropriateWord(*holder, idref) : boost::shared_ptr<TAppropriateWord>();
}

void TInputIme::setAttribute(std::string name, std::string value) {
  name = toLowerAscii(std::move(name));
  if (name == "input") {
    input = std::move(value);
  } else if (name == "idref") {
    idref = std::move(value);
  }
}

bool TInputIme::execute() {
  // True is returned even when no item was found and nothing was added.
  if (auto word = findComposition(lockHolder(), idref)) word->addToken(input);
  return true;
}

void TCompositionEdit::setAttribute(std::string name, std::string value) {
  if (name == "idref") idref = std::move(value);
}

boost::shared_ptr<TAppropriateWord> TCompositionEdit::composition() {
  return findComposition(lockHolder(), idref);
}

bool TDeleteImeHeadword::execute() {
  if (auto word = composition()) word->clear();
  return true;
}

std::string TDeleteImeHeadword::getGuideWord() { return translateLabel("Clear"); }

bool TDeleteImeFirstToken::execute() {
  // The negative argument picks the edit; -4 here and -3 in TDeleteImeLastToken show the same
  // guide word.
  if (auto word = composition()) word->modifyTokens(-4);
  return true;
}

std::string TDeleteImeFirstToken::getGuideWord() { return translateLabel("BS"); }

bool TDeleteImeLastToken::execute() {
  if (auto word = composition()) word->modifyTokens(-3);
  return true;
}

std::string TDeleteImeLastToken::getGuideWord() { return translateLabel("BS"); }

bool TChangeImeLastTokenToDakuon::execute() {
  if (auto word = composition()) word->modifyTokens(-1);
  return true;
}

// The Shift_JIS bytes go out as they are, without translateLabel.
std::string TChangeImeLastTokenToDakuon::getGuideWord() { return kVoicedMark; }

bool TChangeImeLastTokenToHanDakuon::execute() {
  if (auto word = composition()) word->modifyTokens(-2);
  return true;
}

std::string TChangeImeLastTokenToHanDakuon::getGuideWord() { return kSemiVoicedMark; }

}  // namespace Tsumiki
