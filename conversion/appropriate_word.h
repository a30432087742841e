// Candidate-word items: the composition being typed, the candidates its dictionaries offer,
// the current selection and the learning pair built up for the learning dictionaries.
#pragma once

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/candidate_list.h"
#include "items/word_lookup.h"

namespace Tsumiki {

class TBaseDictionary;
class THolder;
class TLearningDictionary;

// One piece of kana added by one "inputime", with the candidates found for the headword
// prefix that ends with it (in the order found, no repeats).
struct TokenEntry {
  std::string reading;
  TCandidateList candidates;
  // Positions in `candidates` still offered once newer tokens exist: those that, followed by
  // the kana typed after this token, do not spell a candidate of a newer token. Worked out as
  // far as asked for, against the `filteredBy` tokens that were newer then.
  std::vector<uint32_t> offered;
  std::size_t checked = 0;  // candidates looked at for `offered`
  std::size_t filteredBy = 0;
  // Whether any candidate ends with `reading` (so could shadow an older token's); -1 unknown.
  int shadows = -1;
};

// Element "appropriateword". Owns its dictionary children; saves its learning dictionaries when
// destroyed (the only place they are written). GUI thread only; no operation reports an error.
//
// Candidates are read from the dictionaries only as far as a selection needs them: choosing
// among the first few of a reading with millions costs the first few, and a key that adds a
// token costs one lookup per dictionary however long the lists are.
class TAppropriateWord : public TWordItem {
 public:
  // Selection codes below the candidate positions (0 and up).
  static constexpr int kNothing = -3;
  static constexpr int kKatakana = -2;
  static constexpr int kAsTyped = -1;

  TAppropriateWord() = default;
  ~TAppropriateWord() override;
  // "id" (exact name) sets the id; anything else is ignored.
  void setAttribute(std::string name, std::string value) override;
  // Keeps dictionaries (in document order); drops anything else.
  void addChild(boost::shared_ptr<TItem> child) override;

  // The next learn() keeps its learning pair, so the choice after it is learnt joined to it.
  virtual void setStoreWithNext();
  bool hasHeadword() override;

  std::string getId() const { return id; }
  // Adds `token` as the newest token and searches every dictionary for the whole headword.
  void addToken(std::string token);
  // Empties the composition; the learning pair and the store-with-next mark stay.
  void clear();
  // -1 voiced / -2 semi-voiced newest token, -3 delete newest, -4 delete oldest; other codes
  // and an empty composition change nothing.
  void modifyTokens(int code);
  // All tokens joined, oldest first.
  std::string headword() const { return composed; }
  // Selects a choice (codes above); recomputed only when the index differs from the last one.
  void select(int index);
  // The text the choice types: the selected word followed by the kana typed after the part it
  // covers; empty when the index selects nothing.
  std::string wordText(int index);
  // Teaches the choice to the learning dictionaries (stem, then each longer reading).
  void learn(int index);
  // addWord(reading, word, 1) on every learning dictionary still alive.
  void storeLearning(std::string reading, std::string word);
  // Saves every learning dictionary now; false when one of them did not reach its file (it
  // keeps its words, and the destruction saves again). After a true, the destruction saves
  // only what is learnt since.
  virtual bool saveLearning();

  std::size_t tokenCount() const { return tokens.size(); }
  int selectionIndex() const { return currentIndex; }

 private:
  // Whether entry `e` offers at least `count` candidates, working them out as far as needed;
  // every newer entry must be complete.
  bool reachOffered(std::size_t e, std::size_t count);
  std::size_t offeredCount(std::size_t e) const;
  // Whether entry `n` (complete) has a candidate ending with its own reading.
  bool mayShadow(std::size_t n);
  std::string_view offeredWord(std::size_t e, std::size_t position) const;

  // Drops the newest (or oldest) token and adds the others again, oldest first.
  void rebuildWithout(bool newest);

  std::string id;
  std::deque<TokenEntry> tokens;  // newest at the front
  std::string composed;           // headword(), kept in step with `tokens`
  // Running totals of the candidates offered by the newest entries, as far as select has
  // counted past them; emptied by every change of the tokens.
  std::vector<std::size_t> countedTotals;
  int currentIndex = kNothing;
  std::string selectedReading;
  std::string selectedWord;
  std::vector<std::string> restTokens;  // readings after the covered part, oldest first
  std::string pendingReading;
  std::string pendingWord;
  std::vector<boost::shared_ptr<TBaseDictionary>> dictionaries;
  std::vector<boost::weak_ptr<TLearningDictionary>> learningDictionaries;
  bool storeWithNext = false;
  bool learningSaved = false;  // saveLearning succeeded and nothing was learnt since
};

// The registry of candidate-word items (owns them), and a spare composition of its own with no
// dictionaries, reached by idrefs that name no registered item. The lookup of every tree the
// configuration reader builds.
class TAppropriateWordHolder : public TAppropriateWord,
                               public TWordLookup,
                               public boost::enable_shared_from_this<TAppropriateWordHolder> {
 public:
  // Both act on the first item ever registered; without one they do nothing / answer false.
  void setStoreWithNext() override;
  bool hasHeadword() override;
  // Every registered item's, and its own.
  bool saveLearning() override;

  // The first item registered under an id stays; the first item ever is the default.
  void registerWord(std::string id, boost::shared_ptr<TAppropriateWord> word);
  // With at most one item registered, that item whatever `id` says; otherwise the item
  // registered under `id`, or an empty reference.
  boost::weak_ptr<TAppropriateWord> findWord(const std::string& id) const;

  // Registers a TAppropriateWord under its id.
  void adoptWord(boost::shared_ptr<TWordItem> word) override;
  // findWord, or this holder's own spare composition.
  boost::shared_ptr<TWordItem> lookUpWord(const std::string& id) override;

 private:
  std::map<std::string, boost::shared_ptr<TAppropriateWord>> words;
  boost::weak_ptr<TAppropriateWord> defaultWord;
};

// The candidate-word item that an idref of `id` reaches in `holder`'s tree; empty when the tree
// has no TAppropriateWordHolder.
boost::shared_ptr<TAppropriateWord> findAppropriateWord(THolder& holder, const std::string& id);

}  // namespace Tsumiki
