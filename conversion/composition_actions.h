// The actions that edit a candidate-word item's composition: add a token, clear the headword,
// delete the newest or oldest token, give the newest token a voiced or semi-voiced mark.
// Each reaches its item through the root holder by "idref" every time it runs; nothing is sent
// to another application. GUI thread only; execute() always answers true.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

#include "items/item.h"

namespace Tsumiki {

class TAppropriateWord;
class THolder;

// The item an idref names; never empty while the holder lives (the lookup falls back to the
// word holder), empty once it is gone.
boost::shared_ptr<TAppropriateWord> findComposition(const boost::shared_ptr<THolder>& holder,
                                                    const std::string& idref);

// Element "inputime": attribute names in any case ("input", "idref"); values kept as written.
class TInputIme : public TItem {
 public:
  void setAttribute(std::string name, std::string value) override;
  bool execute() override;

 private:
  std::string input;
  std::string idref;
};

// The other five take "idref" by its exact name only, and edit the tokens in one step.
class TCompositionEdit : public TItem {
 public:
  void setAttribute(std::string name, std::string value) override;

 protected:
  // The item the idref names now; empty once the holder is gone.
  boost::shared_ptr<TAppropriateWord> composition();

 private:
  std::string idref;
};

// Element "deleteimeheadword"; guide text "Clear".
class TDeleteImeHeadword : public TCompositionEdit {
 public:
  bool execute() override;
  std::string getGuideWord() override;
};

// Element "deleteimefirsttoken"; guide text "BS".
class TDeleteImeFirstToken : public TCompositionEdit {
 public:
  bool execute() override;
  std::string getGuideWord() override;
};

// Element "deleteimelasttoken"; guide text "BS".
class TDeleteImeLastToken : public TCompositionEdit {
 public:
  bool execute() override;
  std::string getGuideWord() override;
};

// Element "changeimelasttokentodakuon"; guide text the voiced mark.
class TChangeImeLastTokenToDakuon : public TCompositionEdit {
 public:
  bool execute() override;
  std::string getGuideWord() override;
};

// Element "changeimelasttokentohandakuon"; guide text the semi-voiced mark.
class TChangeImeLastTokenToHanDakuon : public TCompositionEdit {
 public:
  bool execute() override;
  std::string getGuideWord() override;
};

}  // namespace Tsumiki
