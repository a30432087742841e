// What the configuration reader tells an observer as it makes the item tree: each element
// with its position and attributes, in document order. The items themselves stay silent;
// the configuration check is such an observer.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "text/load_notes.h"

namespace Tsumiki {

struct TElementRead {
  std::string name;  // lower-cased, UTF-8
  long line = 0;     // the reader's position as the element is made (0 when unknown)
  long column = 0;
  // In document order: the name as the item receives it, the value in Shift_JIS.
  std::vector<std::pair<std::string, std::string>> attributes;
  // Notes the item made while it took its attributes and its holder (a dictionary's file).
  std::vector<TLoadNote> notes;
};

class TReadObserver {
 public:
  virtual ~TReadObserver() = default;
  // After the item of the element was made, given its attributes and attached to its parent.
  virtual void elementStarted(const TElementRead& element) = 0;
  virtual void elementEnded() = 0;
};

}  // namespace Tsumiki
