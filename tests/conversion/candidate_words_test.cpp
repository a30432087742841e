// The candidate-word item: candidates per token, selection codes, rebuilds and learning.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <boost/make_shared.hpp>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "conversion/appropriate_word.h"
#include "conversion/learning_dictionary.h"
#include "items/holder.h"
#include "test_support.h"
#include "tests/support/scratch_directory.h"

namespace Tsumiki {
namespace {

using testing::learnt;
using testing::sj;
using testing::tableDictionary;
using testing::TableDictionary;
using testing::u8;

// Checks what a composition offers for tokens typed into it, how edits rebuild that offer and what
// a choice teaches the learning dictionary. Most tests walk a table of cases: each builds a fresh
// TAppropriateWord, adds dictionaries as children, types its tokens with this helper and compares
// wordText by index. The tables hold UTF-8; sj converts text on the way in and u8 converts answers
// back. Children must be added before typing, because adding a token is what searches them. The
// last tests cover which composition an idref reaches and the spare one that stands in when no
// item matches.
void type(TAppropriateWord& word, const std::vector<std::string>& tokens) {
  for (const auto& token : tokens) word.addToken(sj(token));
}

struct TextCase {
  int index;
  const char* text;  // what wordText answers
};

// Indexes run through the newest token's candidates first, then through each shorter prefix: かんじ
// has 0 and 1, かん has 2, か has 3. A prefix's candidate gets the untouched kana appended, so 缶
// becomes 缶じ. Four candidates make 4 the first empty index, while -1 and -2 answer the kana as
// typed and in katakana.
TEST(CandidateWords, WordTextCountsCandidatesFromTheNewestToken) {
  TAppropriateWord word;
  word.addChild(tableDictionary({{"かんじ", {"漢字", "幹事"}}, {"かん", {"缶"}}, {"か", {"蚊"}}}));
  type(word, {"か", "ん", "じ"});
  const TextCase cases[] = {
      {0, "漢字"},   {1, "幹事"}, {2, "缶じ"},  // a prefix's candidate keeps the kana after it
      {3, "蚊んじ"}, {4, ""},     {-1, "かんじ"}, {-2, "カンジ"},
      {-3, ""},      {-9, ""},    {2, "缶じ"},  // asked again after other indexes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(u8(word.wordText(c.index)), c.text);
  }
  // Index 4 is one past the last candidate, so selecting it must leave nothing selected rather
  // than keep an index without a text.
  word.select(4);
  EXPECT_EQ(word.selectionIndex(), TAppropriateWord::kNothing);
}

// No entry matches はしを, so the newest token contributes no candidates and index 0 goes straight to
// those of はし, with を appended.
TEST(CandidateWords, IndexFallsToTheLongestPrefixWithCandidates) {
  TAppropriateWord word;
  word.addChild(tableDictionary({{"はし", {"橋", "箸"}}}));
  type(word, {"は", "し", "を"});
  EXPECT_EQ(u8(word.wordText(0)), "橋を");
  EXPECT_EQ(u8(word.wordText(1)), "箸を");
  EXPECT_EQ(word.wordText(2), "");
}

struct DedupCase {
  const char* name;
  // A case that needs one dictionary leaves the second map empty; the empty dictionary is still
  // added as a child.
  std::map<std::string, std::vector<std::string>> first, second;  // two dictionaries
  std::vector<std::string> tokens;
  std::vector<std::string> offered;  // wordText(0), wordText(1), ... until empty
};

// Texts are compared as they would be output, with the later kana included. In the first case か
// gives か and 蚊; once な is typed, か + な equals the new candidate かな, so the older か goes and 蚊な
// stays. Between two dictionaries the earlier one keeps its place, so 漢字 stays at index 0 and only
// 感じ is added. The whole text must match: 蚊なX does not remove 蚊な.
TEST(CandidateWords, SameOutputTextIsOfferedOnce) {
  const DedupCase cases[] = {
      {"older candidate spelling the new one is dropped",
       {{"か", {"か", "蚊"}}, {"かな", {"かな", "仮名"}}},
       {},
       {"か", "な"},
       {"かな", "仮名", "蚊な"}},
      {"the match spans several later tokens",
       {{"あ", {"亜", "阿"}}, {"あいう", {"亜いう"}}},
       {},
       {"あ", "い", "う"},
       {"亜いう", "阿いう"}},
      {"two dictionaries giving the same word",
       {{"かんじ", {"漢字", "幹事"}}},
       {{"かんじ", {"感じ", "漢字"}}},
       {"か", "ん", "じ"},
       {"漢字", "幹事", "感じ"}},
      {"a repeat within one dictionary",
       {{"あい", {"愛", "藍", "愛"}}},
       {},
       {"あ", "い"},
       {"愛", "藍"}},
      {"a candidate that only starts alike stays",
       {{"か", {"蚊"}}, {"かな", {"蚊なX"}}},
       {},
       {"か", "な"},
       {"蚊なX", "蚊な"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TAppropriateWord word;
    word.addChild(tableDictionary(c.first));
    word.addChild(tableDictionary(c.second));
    type(word, c.tokens);
    std::vector<std::string> offered;
    // The loop ends only at an empty text, so it also relies on the index just past the last
    // candidate answering one.
    for (int i = 0; !word.wordText(i).empty(); ++i) offered.push_back(u8(word.wordText(i)));
    EXPECT_EQ(offered, c.offered);
  }
}

TEST(CandidateWords, LongCandidateListsAreDeduplicatedToo) {
  // Common readings give hundreds of candidates; repeats must go at any length.
  std::vector<std::string> first, second, expected;
  for (int i = 0; i < 200; ++i) first.push_back("w" + std::to_string(i));
  first.push_back("w17");  // a repeat late in one list
  // Gives w199, w196 and so on down to w1: 67 words that all repeat the first list, in the
  // opposite order. Only x, added after them, is new.
  for (int i = 199; i >= 0; i -= 3) second.push_back("w" + std::to_string(i));
  second.push_back("x");
  // Leaves off the final w17, a repeat of the one at position 17. With x the expected list has 201
  // entries.
  expected.assign(first.begin(), first.end() - 1);
  expected.push_back("x");
  TAppropriateWord word;
  word.addChild(tableDictionary({{"か", first}}));
  word.addChild(tableDictionary({{"か", second}}));
  for (int round = 0; round < 2; ++round) {  // the second round reuses what the first left
    word.clear();
    word.addToken(sj("か"));
    std::vector<std::string> offered;
    for (int i = 0; !word.wordText(i).empty(); ++i) offered.push_back(word.wordText(i));
    EXPECT_EQ(offered, expected);
  }
}

struct ModifyCase {
  std::vector<std::string> tokens;
  int code;
  const char* headword;
  std::size_t tokenCount;
  const char* first;  // wordText(0) afterwards
  // One search is made per remaining token, since each token extends the headword by a step: か and
  // な search か, then かな, which makes 2. An unknown code searches nothing.
  int searches;       // dictionary searches made by the change
};

// Code -1 voices the newest token, -2 gives it the half-voiced mark, -3 removes the newest token
// and -4 the oldest. Removal shows why a full rebuild is needed: while かな was typed, the candidate
// か had been dropped as a repeat of かな, and only a new search brings it back. かばが has no entry of
// its own; its first text is the candidate か followed by ばが.
TEST(CandidateWords, ModifyTokensRebuildsFromTheRemainingTokens) {
  const ModifyCase cases[] = {
      {{"か", "な"}, -3, "か", 1, "か", 1},  // か comes back: lists are searched afresh
      {{"か", "な"}, -4, "な", 1, "菜", 1},
      {{"か"}, -3, "", 0, "", 0},
      {{"か"}, -4, "", 0, "", 0},
      {{"か", "はか"}, -1, "かばが", 2, "かばが", 2},  // every character of the newest token
      {{"か", "な"}, -1, "かな", 2, "かな", 2},  // nothing convertible: searched again all the same
      {{"は"}, -2, "ぱ", 1, "", 1},
      {{"か"}, -2, "か", 1, "か", 1},
      {{"う"}, -1, "ヴ", 1, "", 1},
      {{"が"}, -1, "が", 1, "", 1},  // a voiced kana is never turned back
      {{"か", "な"}, 7, "かな", 2, "かな", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.tokens.back() << " code " << c.code);
    auto dictionary = tableDictionary({{"か", {"か"}}, {"かな", {"かな"}}, {"な", {"菜"}}});
    TAppropriateWord word;
    word.addChild(dictionary);
    type(word, c.tokens);
    // Typing has already searched the dictionary, so the count is taken here and only the
    // difference is checked.
    const int before = dictionary->searches;
    word.modifyTokens(c.code);
    EXPECT_EQ(u8(word.headword()), c.headword);
    EXPECT_EQ(word.tokenCount(), c.tokenCount);
    EXPECT_EQ(u8(word.wordText(0)), c.first);
    EXPECT_EQ(dictionary->searches - before, c.searches);
  }
}

TEST(CandidateWords, SelectionIsResetByEveryTokenChangeOnly) {
  TAppropriateWord word;
  word.select(TAppropriateWord::kAsTyped);
  for (int code : {-1, -2, -3, -4}) word.modifyTokens(code);  // empty: nothing changes
  EXPECT_EQ(word.selectionIndex(), TAppropriateWord::kAsTyped);
  // Unlike the four edits above, clear resets the selection even when there are no tokens.
  word.clear();
  EXPECT_EQ(word.selectionIndex(), TAppropriateWord::kNothing);

  word.addToken(sj("か"));
  word.select(TAppropriateWord::kKatakana);
  word.addToken(sj("な"));
  EXPECT_EQ(word.selectionIndex(), TAppropriateWord::kNothing);
  EXPECT_EQ(word.wordText(TAppropriateWord::kNothing), "");  // no stale selection survives
  // Computed again for the new headword.
  EXPECT_EQ(u8(word.wordText(TAppropriateWord::kKatakana)), "カナ");
}

// hasHeadword goes by the joined text and not by the number of tokens: one empty token counts as a
// token but adds no text.
TEST(CandidateWords, EmptyTokenCountsButLeavesNoHeadword) {
  TAppropriateWord word;
  word.addToken("");
  EXPECT_EQ(word.tokenCount(), 1u);
  EXPECT_FALSE(word.hasHeadword());
  word.addToken(sj("か"));
  EXPECT_TRUE(word.hasHeadword());
  word.clear();
  EXPECT_FALSE(word.hasHeadword());
  EXPECT_EQ(word.tokenCount(), 0u);
}

struct Choice {
  std::vector<std::string> tokens;
  int index;
  bool markBefore = false;  // setStoreWithNext() before this choice
};

struct LearnCase {
  const char* name;
  std::vector<Choice> choices;
  // Sorted before the comparison, so the entries may be listed in any order.
  std::vector<std::string> learnt;  // reading/word/count
};

// 走る for はしる shares the ending る, so the stem はし/走 is stored as well as the full pair, and a
// following を adds はしるを/走るを. With the mark set, かんじ is stored and kept, and the next choice is
// stored only as the joined かんじへんかん. The third choice then raises かんじ to 2, which shows that the
// pair was emptied and not joined again.
TEST(CandidateWords, LearnStoresTheStemAndEveryLongerReading) {
  const LearnCase cases[] = {
      {"common ending stripped", {{{"は", "し", "る"}, 0}}, {"はし/走/1", "はしる/走る/1"}},
      {"kana after the covered part",
       {{{"は", "し", "る", "を"}, 0}},
       {"はし/走/1", "はしる/走る/1", "はしるを/走るを/1"}},
      {"as typed, and the pair is left empty",
       {{{"か", "な"}, -1}, {{"か", "ん", "じ"}, 0}},
       {"かな/かな/1", "かんじ/漢字/1"}},
      {"katakana form", {{{"か", "な"}, -2}}, {"かな/カナ/1"}},
      {"store with next joins two choices, then the pair is emptied",
       {{{"か", "ん", "じ"}, 0, true}, {{"へ", "ん", "か", "ん"}, 0}, {{"か", "ん", "じ"}, 0}},
       {"かんじ/漢字/2", "かんじへんかん/漢字変換/1"}},
      {"nothing chosen keeps the mark",
       {{{"か", "ん", "じ"}, -3, true}, {{"か", "ん", "じ"}, 0}, {{"へ", "ん", "か", "ん"}, 0}},
       {"かんじ/漢字/1", "かんじへんかん/漢字変換/1"}},
      {"an index beyond the candidates", {{{"か", "ん", "じ"}, 5}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto learning = boost::make_shared<TLearningDictionary>();
    TAppropriateWord word;
    word.addChild(
        tableDictionary({{"はしる", {"走る"}}, {"かんじ", {"漢字"}}, {"へんかん", {"変換"}}}));
    // The learning dictionary is added last, so what earlier choices taught it cannot move the
    // table's word away from index 0.
    word.addChild(learning);
    for (const auto& choice : c.choices) {
      word.clear();
      type(word, choice.tokens);
      // The mark has to be set before learn, which is where the pair is kept for the next choice.
      // The clear at the start of the next round must not lose that pair.
      if (choice.markBefore) word.setStoreWithNext();
      word.learn(choice.index);
    }
    std::vector<std::string> expected = c.learnt;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(learnt(*learning), expected);
  }
}

// Here the learning dictionary is the first child, so its words lead. Choosing index 1 stores 幹事;
// after retyping it comes first, the table's own 幹事 is dropped as a repeat, and 漢字 moves to index
// 1.
TEST(CandidateWords, LearntWordsComeFirstNextTime) {
  auto learning = boost::make_shared<TLearningDictionary>();
  TAppropriateWord word;
  word.addChild(learning);
  word.addChild(tableDictionary({{"かんじ", {"漢字", "幹事"}}}));
  type(word, {"か", "ん", "じ"});
  word.learn(1);
  word.clear();
  type(word, {"か", "ん", "じ"});
  EXPECT_EQ(u8(word.wordText(0)), "幹事");
  EXPECT_EQ(u8(word.wordText(1)), "漢字");
  EXPECT_EQ(word.wordText(2), "");
}

TEST(CandidateWords, DestructionSavesTheLearningDictionaries) {
  const Testing::ScratchDirectory directory("composition-learn-");
  ASSERT_FALSE(directory.path().empty());
  const std::string path = directory.at("learn.dic");
  {
    // Nothing in this block calls save, so the file can only be written as these objects are
    // destroyed. That is why they live in a block of their own, which ends before the file is read
    // back.
    auto learning = boost::make_shared<TLearningDictionary>();
    learning->setAttribute("href", path);
    TAppropriateWord word;
    word.addChild(learning);
    word.storeLearning(sj("かな"), sj("仮名"));
  }
  TLearningDictionary reloaded;
  reloaded.setAttribute("href", path);
  EXPECT_EQ(learnt(reloaded), std::vector<std::string>{"かな/仮名/1"});
}

// Which composition an idref reaches, with the items registered in this order (nullptr: an item
// without an "id" attribute). -1 stands for the word holder's spare composition.
struct LookupCase {
  std::vector<const char*> ids;
  const char* idref;
  // A position in ids, which is also the position in the test's list of items.
  int reached;
};

// With one item the idref does not matter. With more, it must equal an id, and one that matches
// nothing reaches the spare composition instead of giving a null pointer.
TEST(CandidateWords, HolderLookupRules) {
  const LookupCase cases[] = {
      {{}, "x", -1},
      {{"a"}, "zzz", 0},  // one item: every idref reaches it
      {{"a"}, "", 0},
      {{"a", "b"}, "b", 1},
      {{"a", "b"}, "c", -1},
      {{"a", "b"}, "", -1},
      {{nullptr, "b"}, "", 0},    // no id: registered under the empty id
      {{"a", "a", "b"}, "a", 0},  // the first item of an id stays
      {{"a", "a", "b"}, "b", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.ids.size() << " items, idref " << c.idref);
    auto holder = boost::make_shared<THolder>(boost::make_shared<TAppropriateWordHolder>());
    std::vector<boost::shared_ptr<TAppropriateWord>> items;
    for (const char* id : c.ids) {
      items.push_back(boost::make_shared<TAppropriateWord>());
      if (id) items.back()->setAttribute("id", id);
      holder->addChild(items.back());
    }
    auto reached = findAppropriateWord(*holder, c.idref);
    ASSERT_TRUE(reached);
    if (c.reached < 0) {
      EXPECT_TRUE(boost::dynamic_pointer_cast<TAppropriateWordHolder>(reached));
    } else {
      // Compares the objects themselves, because in the cases with two items called "a" the id
      // could not tell which one was reached.
      EXPECT_EQ(reached, items[c.reached]);
    }
  }
}

TEST(CandidateWords, SpareCompositionOffersNothingAndForwardsToTheFirstItem) {
  auto holder = boost::make_shared<THolder>(boost::make_shared<TAppropriateWordHolder>());
  auto first = boost::make_shared<TAppropriateWord>();
  auto second = boost::make_shared<TAppropriateWord>();
  first->setAttribute("id", "a");
  second->setAttribute("id", "b");
  auto learning = boost::make_shared<TLearningDictionary>();
  first->addChild(tableDictionary({{"かな", {"仮名"}}}));
  first->addChild(learning);
  holder->addChild(first);
  holder->addChild(second);

  // Two items are registered and neither is called "none", so the lookup falls back to the spare
  // composition.
  auto spare = findAppropriateWord(*holder, "none");
  type(*spare, {"か", "な"});
  EXPECT_EQ(spare->wordText(0), "");
  EXPECT_FALSE(spare->hasHeadword());  // asks the first item, which is empty
  type(*first, {"か", "な"});
  EXPECT_TRUE(spare->hasHeadword());

  // Marks the first item; the pair kept is stored again with the next choice (spelt out by
  // learn), then joined to it.
  spare->setStoreWithNext();
  first->learn(0);
  first->clear();
  type(*first, {"か"});
  first->learn(-1);
  // The first choice stores かな/仮名 once. The second joins to かなか/仮名か, whose shared ending か is
  // stripped, so the stem かな/仮名 is stored again and reaches 2.
  EXPECT_EQ(learnt(*learning), (std::vector<std::string>{"かな/仮名/2", "かなか/仮名か/1"}));
}

}  // namespace
}  // namespace Tsumiki
