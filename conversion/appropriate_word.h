// Candidate-word items: the composition, its candidates, the selection and learning.
// (Interface only so far: the composition engine fills it in.)
#pragma once

#include <map>
#include <string>

#include "items/item.h"

namespace Tsumiki {

// Element "appropriateword".
class TAppropriateWord : public TItem {
 public:
  ~TAppropriateWord() override;
  void setAttribute(std::string name, std::string value) override;

  virtual void setStoreWithNext();
  virtual bool hasHeadword();

  std::string getId() const { return id; }
  std::string headword() const;

 private:
  std::string id;
};

// The registry of candidate-word items, and a spare composition of its own.
class TAppropriateWordHolder : public TAppropriateWord {
 public:
  void setStoreWithNext() override;
  bool hasHeadword() override;

  // The first item registered under an id stays; the first item ever is the default.
  void registerWord(std::string id, boost::shared_ptr<TAppropriateWord> word);
  boost::weak_ptr<TAppropriateWord> findWord(const std::string& id) const;

 private:
  std::map<std::string, boost::shared_ptr<TAppropriateWord>> words;
  boost::weak_ptr<TAppropriateWord> defaultWord;
};

}  // namespace Tsumiki
