// The item interface: one object per element of the configuration file.
#pragma once

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <string>

namespace Tsumiki {

class THolder;

// The edge of a key event; stored and passed as an int.
enum KeyKind { Down = 0, Up = 1, Both = 2 };

// Abstract base of every configured item. Items are owned through shared pointers by their
// parents and refer to the root holder only weakly. No operation throws or reports errors:
// failures answer false, the empty string, or change nothing.
class TItem {
 public:
  virtual ~TItem() = 0;
  // Keeps a weak reference to the root holder; called once, after the attributes.
  virtual void setHolder(boost::shared_ptr<THolder> holder);
  // One attribute of the element; `value` is Shift_JIS. The base ignores it.
  virtual void setAttribute(std::string name, std::string value);
  // An item whose element is nested directly inside this one. The base drops it.
  virtual void addChild(boost::shared_ptr<TItem> child);
  // Performs the item; true means handled. The base does nothing and answers true.
  virtual bool execute();
  // What a key label shows for the current key. The base answers the empty string.
  virtual std::string getGuideWord();

  // The holder's key being handled; 0 and Down when the holder is gone.
  int currentKeyCode();
  int currentKeyKind();

 protected:
  boost::shared_ptr<THolder> lockHolder() const { return holder.lock(); }

 private:
  boost::weak_ptr<THolder> holder;
};

}  // namespace Tsumiki
