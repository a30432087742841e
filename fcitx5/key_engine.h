// The engine as a host runs it: one configuration tree at a time, fed key events. Knows
// nothing of fcitx5; keys and text reach the desktop through currentDesktop().
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "items/holder.h"

namespace Tsumiki {

class KeyEngine {
 public:
  // Releases the tree (learning dictionaries are saved).
  ~KeyEngine();

  // Reads the configuration at `path` (bytes, not passed through any locale) in place of the
  // tree it has, if any. A configuration that does not load changes nothing: its one-line
  // error is answered and the running tree (or none) stays. Otherwise the keys held for the
  // desktop are released and the learnt words saved before the new tree, read after that
  // save, takes over; `notes` gets the load's notes for a person (dictionaries that could not
  // be read, ...). "" on success.
  std::string load(const std::string& path, std::vector<std::string>* notes = nullptr);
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
