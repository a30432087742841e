// The six composition actions, made by their element names as the configuration reader does.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <cstring>
#include <utility>

#include "conversion/appropriate_word.h"
#include "conversion/label_translation.h"
#include "items/holder.h"
#include "test_support.h"

namespace Tsumiki {
namespace {

using testing::makeElement;
using testing::sj;
using testing::tableDictionary;
using testing::TableDictionary;
using testing::u8;

// Two compositions "w" and "v", both holding か, は, so that an idref that names neither
// reaches the word holder's spare composition and changes nothing visible.
struct TwoCompositions {
  boost::shared_ptr<THolder> holder =
      boost::make_shared<THolder>(boost::make_shared<TAppropriateWordHolder>());
  boost::shared_ptr<TAppropriateWord> w = boost::make_shared<TAppropriateWord>();
  boost::shared_ptr<TAppropriateWord> v = boost::make_shared<TAppropriateWord>();

  TwoCompositions() {
    for (auto& [word, id] : {std::pair(w, "w"), std::pair(v, "v")}) {
      word->setAttribute("id", id);
      word->addChild(tableDictionary({{"かは", {"皮"}}}));
      holder->addChild(word);
      // Two separate tokens let removal of the first and of the last give different results, は and
      // か. The newest, は, can take either mark, becoming ば or ぱ.
      word->addToken(sj("か"));
      word->addToken(sj("は"));
    }
  }
};

struct ActionCase {
  const char* element;
  // A list of pairs and not a map, so that a case can give the same attribute twice and the order
  // of setting is kept.
  std::vector<std::pair<const char*, const char*>> attributes;
  const char* w;  // headwords afterwards
  const char* v;
  // An added empty token leaves the headword as it was, so only this count shows it.
  std::size_t wTokens;
};

// inputime accepts its attribute names in any letter case, and a repeated input replaces the
// earlier one: あ then ん adds just ん. The other actions know only the exact name idref. With IDREF
// they have no idref, and since two compositions exist they reach the spare one, leaving both
// headwords at かは.
TEST(CompositionActions, EachActionEditsTheCompositionItNames) {
  const ActionCase cases[] = {
      {"inputime", {{"input", "ん"}, {"idref", "w"}}, "かはん", "かは", 3},
      {"inputime", {{"INPUT", "ん"}, {"IdRef", "v"}}, "かは", "かはん", 2},  // any case
      {"inputime", {{"idref", "w"}}, "かは", "かは", 3},  // no input: an empty token
      {"inputime", {{"input", "あ"}, {"input", "ん"}, {"idref", "w"}}, "かはん", "かは", 3},
      {"deleteimeheadword", {{"idref", "w"}}, "", "かは", 0},
      {"deleteimelasttoken", {{"idref", "w"}}, "か", "かは", 1},
      {"deleteimelasttoken", {{"IDREF", "w"}}, "かは", "かは", 2},  // exact name only
      {"deleteimefirsttoken", {{"idref", "w"}}, "は", "かは", 1},
      {"changeimelasttokentodakuon", {{"idref", "v"}}, "かは", "かば", 2},
      {"changeimelasttokentohandakuon", {{"idref", "w"}}, "かぱ", "かは", 2},
      {"changeimelasttokentohandakuon", {{"Idref", "w"}}, "かは", "かは", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.element << " " << c.attributes.front().first);
    TwoCompositions tree;
    // Index 0 is 皮, a real candidate, so the selection holds and a later reset can be seen.
    tree.w->select(0);
    auto action = makeElement(c.element);
    for (const auto& [name, value] : c.attributes) action->setAttribute(name, sj(value));
    action->setHolder(tree.holder);
    EXPECT_TRUE(action->execute());
    EXPECT_EQ(u8(tree.w->headword()), c.w);
    EXPECT_EQ(u8(tree.v->headword()), c.v);
    EXPECT_EQ(tree.w->tokenCount(), c.wTokens);
    // The token count is checked as well as the text, because an empty token changes no kana and
    // still resets the selection. When only v was edited, w must keep its index 0.
    const bool changedW = u8(tree.w->headword()) != "かは" || tree.w->tokenCount() != 2;
    EXPECT_EQ(tree.w->selectionIndex(), changedW ? TAppropriateWord::kNothing : 0);
  }
}

// The same unmatched idref would reach the spare composition if there were two items; with a
// single one the kana goes into it.
TEST(CompositionActions, OneCompositionIsReachedByAnyIdref) {
  auto holder = boost::make_shared<THolder>(boost::make_shared<TAppropriateWordHolder>());
  auto word = boost::make_shared<TAppropriateWord>();
  word->setAttribute("id", "w");
  holder->addChild(word);
  auto action = makeElement("inputime");
  action->setAttribute("input", sj("か"));
  action->setAttribute("idref", "nothing-of-that-name");
  action->setHolder(holder);
  action->execute();
  EXPECT_EQ(u8(word->headword()), "か");
}

TEST(CompositionActions, EmptyCompositionIsLeftAloneButClearResetsTheSelection) {
  for (const char* element :
       {"deleteimefirsttoken", "deleteimelasttoken", "changeimelasttokentodakuon",
        "changeimelasttokentohandakuon", "deleteimeheadword"}) {
    SCOPED_TRACE(element);
    auto holder = boost::make_shared<THolder>(boost::make_shared<TAppropriateWordHolder>());
    auto word = boost::make_shared<TAppropriateWord>();
    // Neither the item nor the action is given an id here; being the only item is enough for it to
    // be reached.
    holder->addChild(word);
    word->select(TAppropriateWord::kAsTyped);
    auto action = makeElement(element);
    action->setHolder(holder);
    EXPECT_TRUE(action->execute());
    EXPECT_EQ(word->tokenCount(), 0u);
    // Clearing resets the selection even with no tokens, while the other four leave an empty
    // composition entirely as it was. strcmp is needed because element is a plain pointer, and ==
    // would compare addresses.
    const bool clears = std::strcmp(element, "deleteimeheadword") == 0;
    EXPECT_EQ(word->selectionIndex(),
              clears ? TAppropriateWord::kNothing : TAppropriateWord::kAsTyped);
  }
}

TEST(CompositionActions, GuideTexts) {
  const std::pair<const char*, const char*> cases[] = {
      {"inputime", ""},
      {"deleteimeheadword", "Clear"},
      {"deleteimefirsttoken", "BS"},
      {"deleteimelasttoken", "BS"},
      {"changeimelasttokentodakuon", "\x81\x4A"},
      {"changeimelasttokentohandakuon", "\x81\x4B"},
  };
  for (const auto& [element, guide] : cases) {
    EXPECT_EQ(makeElement(element)->getGuideWord(), guide) << element;
  }
  // "Clear" and "BS" go through the installed translation; the marks do not.
  setLabelTranslator([](const std::string& text) { return "<" + text + ">"; });
  EXPECT_EQ(makeElement("deleteimeheadword")->getGuideWord(), "<Clear>");
  EXPECT_EQ(makeElement("deleteimelasttoken")->getGuideWord(), "<BS>");
  EXPECT_EQ(makeElement("changeimelasttokentodakuon")->getGuideWord(), "\x81\x4A");
  // The translator is shared by the whole process, so it is taken out again before the test ends;
  // otherwise later tests would get labels in angle brackets. The next line checks that the plain
  // text is back.
  setLabelTranslator(nullptr);
  EXPECT_EQ(makeElement("deleteimefirsttoken")->getGuideWord(), "BS");
}

TEST(CompositionActions, NothingHappensOnceTheHolderIsGone) {
  auto action = makeElement("inputime");
  {
    // The holder is local to this block and is released at its end, so execute below runs after
    // its owner has let go of it. It must still report true.
    auto holder = boost::make_shared<THolder>(boost::make_shared<TAppropriateWordHolder>());
    action->setHolder(holder);
  }
  EXPECT_TRUE(action->execute());
}

}  // namespace
}  // namespace Tsumiki
