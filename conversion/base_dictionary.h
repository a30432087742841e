// The common base of dictionary items.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "items/item.h"

namespace Tsumiki {

// The candidates of one reading handed out one at a time, in the order search gives them.
class TCandidateCursor {
 public:
  virtual ~TCandidateCursor();
  // The next candidate into `word`; false when there is none left.
  virtual bool next(std::string& word) = 0;
};

// A dictionary nested in a candidate-word item: maps a reading to its candidate words.
// Owned through shared pointers by the item tree; used on the GUI thread only.
class TBaseDictionary : public TItem {
 public:
  ~TBaseDictionary() override;

  // The candidates for exactly `reading` (no prefix match), in the dictionary's order;
  // empty when it is unknown. Changes nothing.
  virtual std::vector<std::string> search(std::string reading) = 0;
  // The same candidates as a cursor, for a caller that may need only the first few: what
  // search answers now, by default; a dictionary whose entries never change once read may
  // hand them out as it reaches them. Must not outlive the dictionary.
  virtual std::unique_ptr<TCandidateCursor> candidates(const std::string& reading);

  const std::string& getLocale() const { return locale; }

 protected:
  std::string locale;
};

}  // namespace Tsumiki
