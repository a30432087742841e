// Word output: typing a choice, learning it, clearing; the store-with-next mark; the typed text.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <boost/make_shared.hpp>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "conversion/appropriate_word.h"
#include "conversion/learning_dictionary.h"
#include "conversion/send_ime_chars.h"
#include "conversion/word_output.h"
#include "items/holder.h"
#include "items/value_status.h"
#include "platform/recording_desktop.h"
#include "test_support.h"
#include "tests/support/scratch_directory.h"

namespace Tsumiki {
namespace {

using testing::makeElement;
using testing::sj;
using testing::tableDictionary;
using testing::TableDictionary;
using testing::u8;

// One composition "w" with かんじ (漢字, 幹事) and へんかん (変換), and a learning dictionary.
struct Session {
  // Members are destroyed in reverse order: the composition tree goes first, while the recording
  // desktop is still installed, and the desktop goes last, after scoped has let go of it.
  RecordingDesktop desktop;
  ScopedDesktop scoped{desktop};
  boost::shared_ptr<THolder> holder =
      boost::make_shared<THolder>(boost::make_shared<TAppropriateWordHolder>());
  boost::shared_ptr<TAppropriateWord> word = boost::make_shared<TAppropriateWord>();
  boost::shared_ptr<TLearningDictionary> learning = boost::make_shared<TLearningDictionary>();

  Session() {
    word->setAttribute("id", "w");
    word->addChild(tableDictionary({{"かんじ", {"漢字", "幹事"}}, {"へんかん", {"変換"}}}));
    word->addChild(learning);
    // The test keeps its own pointers to word and learning, so it can inspect them after the
    // holder has taken the word in.
    holder->addChild(word);
  }
  // Each token is one kana as a key would add it, converted to Shift_JIS; together they form the
  // reading that is looked up.
  void type(std::initializer_list<const char*> tokens) {
    for (const char* token : tokens) word->addToken(sj(token));
  }
  // Builds an element as the configuration reader would: create it by name, set its attributes in
  // the given order, then attach the holder in which it looks up its composition when it runs.
  boost::shared_ptr<TItem> make(const char* element,
                                std::vector<std::pair<const char*, const char*>> attributes) {
    auto item = makeElement(element);
    for (const auto& [name, value] : attributes) item->setAttribute(name, value);
    item->setHolder(holder);
    return item;
  }
  // Keeps just the text effects, in the order they were sent, so a test of typed text does not
  // depend on other kinds of effect.
  std::vector<std::string> typed() const {
    std::vector<std::string> texts;
    for (const auto& effect : desktop.effects()) {
      if (effect.kind == DesktopEffect::Kind::Text) texts.push_back(u8(effect.text));
    }
    return texts;
  }
  std::vector<std::string> learnt() const { return testing::learnt(*learning); }
};

struct IndexCase {
  const char* index;  // attribute value
  const char* typed;
  // Entries as "reading/word/count"; empty when the choice must leave no trace.
  std::vector<std::string> learnt;
};

// A number picks a candidate counted from 0, "asis" types the reading itself and "katakana" its
// katakana form. The " +1th" case skips the space, takes the sign and the 1 and stops at "t", so
// it picks 幹事.
TEST(WordOutput, SendImeWordTypesLearnsAndClears) {
  const IndexCase cases[] = {
      {"0", "漢字", {"かんじ/漢字/1"}},
      {"1", "幹事", {"かんじ/幹事/1"}},
      {" +1th", "幹事", {"かんじ/幹事/1"}},  // decimal reading stops at the first non-digit
      {"asis", "かんじ", {"かんじ/かんじ/1"}},
      {"ASIS", "かんじ", {"かんじ/かんじ/1"}},
      {"katakana", "カンジ", {"かんじ/カンジ/1"}},
      {"Katakana", "カンジ", {"かんじ/カンジ/1"}},
      {"5", "", {}},                        // beyond the candidates: types nothing, learns nothing
      {"-3", "", {}},                       // nothing selected
      {"none", "漢字", {"かんじ/漢字/1"}},  // no number: the first candidate stays chosen
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    // A new session per case, since a shared learning dictionary would carry entries and counts
    // over from one case to the next.
    Session session;
    session.type({"か", "ん", "じ"});
    auto send = session.make("sendimeword", {{"index", c.index}, {"idref", "w"}});
    EXPECT_TRUE(send->execute());
    // One text effect is expected in each case: an index that selects nothing still sends an empty
    // text.
    EXPECT_EQ(session.typed(), std::vector<std::string>{c.typed});
    EXPECT_EQ(session.learnt(), c.learnt);
    // The composition is emptied even when nothing was selected, as with "5" and "-3".
    EXPECT_EQ(session.word->tokenCount(), 0u);
  }
}

TEST(WordOutput, EmptyCompositionTypesAnEmptyTextAndLearnsNothing) {
  Session session;
  // Without an idref the element still finds the session's composition.
  auto send = session.make("sendimeword", {{"index", "asis"}});
  send->execute();
  EXPECT_EQ(session.typed(), std::vector<std::string>{""});
  EXPECT_TRUE(session.learnt().empty());
}

// A guide word is computed from the element's own index on each call. Two elements share one
// composition here, so asking one must not change what the other shows, nor the headword, nor type
// or learn anything.
TEST(WordOutput, GuideWordShowsTheChoiceWithoutActingOnIt) {
  Session session;
  auto first = session.make("sendimeword", {{"index", "0"}});
  auto katakana = session.make("sendimeword", {{"INDEX", "katakana"}});
  session.type({"か", "ん", "じ"});
  EXPECT_EQ(u8(first->getGuideWord()), "漢字");
  EXPECT_EQ(u8(katakana->getGuideWord()), "カンジ");
  EXPECT_EQ(u8(first->getGuideWord()), "漢字");  // again, after another selection
  EXPECT_TRUE(session.desktop.effects().empty());
  EXPECT_TRUE(session.learnt().empty());
  EXPECT_EQ(u8(session.word->headword()), "かんじ");
  session.word->clear();
  // With the tokens gone there is nothing to choose from, and the guide word becomes empty.
  EXPECT_EQ(first->getGuideWord(), "");
}

// The mark is set before the first word. Sending 漢字 learns it as usual, and sending 変換 then learns
// the joined reading with the joined word. へんかん/変換 gets no entry of its own.
TEST(WordOutput, StoreWithNextLearnsTwoConversionsAsOne) {
  for (const char* element : {"storelearndicwithnext", "storelearningdictionarywithnext"}) {
    SCOPED_TRACE(element);
    Session session;
    // An idref that matches no composition does not keep the mark from working. Both element names
    // must create the same class.
    auto mark = session.make(element, {{"idref", "nothing"}});
    EXPECT_TRUE(boost::dynamic_pointer_cast<TStoreLearningDictionaryWithNext>(mark));
    auto send = session.make("sendimeword", {{"index", "0"}});
    EXPECT_TRUE(mark->execute());
    session.type({"か", "ん", "じ"});
    send->execute();
    session.type({"へ", "ん", "か", "ん"});
    send->execute();
    EXPECT_EQ(session.typed(), (std::vector<std::string>{"漢字", "変換"}));
    EXPECT_EQ(session.learnt(),
              (std::vector<std::string>{"かんじ/漢字/1", "かんじへんかん/漢字変換/1"}));
  }
}

// Both compositions hold typed tokens, so a wrong choice would show: just "v" is typed and
// emptied, while "w" keeps its headword and its learning dictionary stays empty.
TEST(WordOutput, IdrefChoosesAmongSeveralCompositions) {
  Session session;
  auto other = boost::make_shared<TAppropriateWord>();
  other->setAttribute("id", "v");
  other->addChild(tableDictionary({{"かな", {"仮名"}}}));
  session.holder->addChild(other);
  session.type({"か", "ん", "じ"});
  other->addToken(sj("か"));
  other->addToken(sj("な"));
  auto send = session.make("sendimeword", {{"index", "0"}, {"IDREF", "v"}});
  send->execute();
  EXPECT_EQ(session.typed(), std::vector<std::string>{"仮名"});
  EXPECT_EQ(other->tokenCount(), 0u);
  EXPECT_EQ(u8(session.word->headword()), "かんじ");
  EXPECT_TRUE(session.learnt().empty());
}

// The same condition object is asked three times, so its answer must come from the composition as
// it is at that moment: false when empty, true after one input, false once sending has cleared it.
TEST(WordOutput, HeadwordExistsConditionFollowsTheComposition) {
  Session session;
  auto condition = session.make("valuestatus", {{"name", "headwordexists"}, {"value", "true"}});
  auto& status = dynamic_cast<TValueStatus&>(*condition);
  EXPECT_FALSE(status.test());
  session.make("inputime", {{"input", "a"}})->execute();
  EXPECT_TRUE(status.test());
  session.make("sendimeword", {{"index", "asis"}})->execute();
  EXPECT_FALSE(status.test());
}

// 0x82 opens a two-byte character, so at the very end it has no partner and is dropped. Empty text
// still counts as one effect.
TEST(WordOutput, SendImeCharsDropsALoneTrailingLeadByte) {
  const std::pair<std::string, std::string> cases[] = {
      {sj("かな"), sj("かな")},
      {"ab", "ab"},
      {"", ""},
      {sj("か") + "\x82", sj("か")},
      {"a\xb1"
       "b",
       "a\xb1"
       "b"},  // a half-width kana byte pairs with the next byte
  };
  for (const auto& [text, delivered] : cases) {
    RecordingDesktop desktop;
    ScopedDesktop scoped(desktop);
    SendImeChars(text);
    ASSERT_EQ(desktop.effects().size(), 1u);
    EXPECT_EQ(desktop.effects()[0], RecordingDesktop::text(delivered));
  }
}

// A display lost while a word is typed ends the program inside the typing call, once it has
// released the tree; the composition saves its learning dictionaries when it goes, so it must
// not be held while the word is typed.
TEST(WordOutput, ATreeReleasedWhileTheWordIsTypedSavesWhatItLearnt) {
  Testing::ScratchDirectory directory("tsumiki-word-output-");
  ASSERT_FALSE(directory.path().empty());
  const std::string path = directory.at("learning.txt");
  RecordingDesktop desktop;
  ScopedDesktop scoped{desktop};
  auto holder = boost::make_shared<THolder>(boost::make_shared<TAppropriateWordHolder>());
  {
    // The local pointers end with this block, so that of the test's own pointers just holder still
    // keeps the tree alive.
    auto word = boost::make_shared<TAppropriateWord>();
    word->setAttribute("id", "w");
    word->addChild(tableDictionary({{"かんじ", {"漢字"}}}));
    auto learning = boost::make_shared<TLearningDictionary>();
    learning->setAttribute("href", path);
    word->addChild(learning);
    holder->addChild(word);
    for (const char* token : {"か", "ん", "じ"}) word->addToken(sj(token));
  }
  auto send = makeElement("sendimeword");
  send->setAttribute("index", "0");
  send->setAttribute("idref", "w");
  send->setHolder(holder);
  std::string savedWhileTyping;
  // Runs inside send->execute(), at the moment the text is delivered. Resetting holder frees the
  // composition just when neither the element nor the running call owns it, and the learning
  // dictionary then writes its file.
  desktop.onEffect([&](const DesktopEffect&) {
    holder.reset();
    // Read here and not after execute returns: by then the composition would have been released in
    // either case, and a save that came too late would look the same.
    std::ifstream file(path, std::ios::binary);
    savedWhileTyping.assign(std::istreambuf_iterator<char>(file), {});
  });
  send->execute();
  EXPECT_EQ(desktop.effects().size(), 1u);
  EXPECT_NE(savedWhileTyping.find(sj("かんじ /漢字")), std::string::npos) << u8(savedWhileTyping);
}

}  // namespace
}  // namespace Tsumiki
