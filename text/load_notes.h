// Problems that items meet while a configuration is read, such as a dictionary file that
// cannot be read. Items never print: whoever reads a configuration installs a TLoadNotes and
// decides where the lines go.
#pragma once

#include <string>
#include <vector>

namespace Tsumiki {

struct TLoadNote {
  std::string text;        // one line, UTF-8, naming the file: "FILE: cannot be opened: ..."
  bool checkOnly = false;  // worth a warning of the configuration check, not a message at start-up
};

// Collects the notes made while it is installed; the newest installed one hears them. Made and
// dropped on one thread, in nested order. Without one, notes go nowhere.
class TLoadNotes {
 public:
  TLoadNotes();
  ~TLoadNotes();
  TLoadNotes(const TLoadNotes&) = delete;
  TLoadNotes& operator=(const TLoadNotes&) = delete;

  const std::vector<TLoadNote>& notes() const { return collected; }
  // Hands what was collected to the collector installed before this one.
  void passOn() const;

  static void note(std::string text, bool checkOnly = false);

 private:
  std::vector<TLoadNote> collected;
  TLoadNotes* previous;
};

}  // namespace Tsumiki
