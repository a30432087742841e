// The candidate-word items ("appropriateword") as the item model reaches them. They belong to
// the conversion layer above, so the tree's THolder is handed a lookup by whoever builds it.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

#include "items/item.h"

namespace Tsumiki {

// A candidate-word item, as far as items of the model itself ask one.
class TWordItem : public TItem {
 public:
  // Whether a headword is being composed (valuestatus "headwordexists").
  virtual bool hasHeadword() = 0;
};

// The candidate-word items of one tree, by id.
class TWordLookup {
 public:
  virtual ~TWordLookup() = default;
  // Takes an item of the tree as it joins; one of a kind the lookup does not keep is dropped.
  virtual void adoptWord(boost::shared_ptr<TWordItem> word) = 0;
  // The item that an idref of `id` reaches; never empty.
  virtual boost::shared_ptr<TWordItem> lookUpWord(const std::string& id) = 0;
  // Saves what the items learnt, now; false when some words did not reach their files.
  virtual bool saveLearning() = 0;
};

}  // namespace Tsumiki
