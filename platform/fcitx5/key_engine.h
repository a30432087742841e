// The engine as a host runs it: one configuration tree at a time, fed key events. Knows
// nothing of fcitx5; keys and text reach the desktop through currentDesktop().
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

#include "items/holder.h"

namespace Tsumiki {

class KeyEngine {
 public:
  // Releases the tree (learning dictionaries are saved).
  ~KeyEngine();

  // Releases the tree it has (so its learning is saved before the new one reads the files),
  // then reads the configuration at `path` (bytes, not passed through any locale). On failure
  // answers the reader's one-line error and has no tree; else "".
  std::string load(const std::string& path);
  bool loaded() const { return bool(holder); }

  // One key event; nothing without a configuration.
  void handleKey(int vk, int kind);
  // Sends the key-ups of keys still held for the desktop, then releases the tree.
  void unload();

  // One use of `word` for `reading` (Shift_JIS) in the default candidate-word item's learning
  // dictionaries.
  void storeLearningPair(const std::string& reading, const std::string& word);
  // The current headword (Shift_JIS), "" without one.
  std::string headword() const;

  THolder* tree() const { return holder.get(); }

 private:
  boost::shared_ptr<THolder> holder;
};

}  // namespace Tsumiki
