// The engine as every front end runs it: one configuration tree at a time, read and checked,
// replaced by a reload only when the new file loads, fed key events, asked what the status
// display shows. Knows nothing of any desktop toolkit; keys and text reach the desktop
// through currentDesktop(). Not thread-safe: the front end serialises its calls.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "config/configuration_check.h"
#include "host/status_snapshot.h"

namespace Tsumiki {

class THolder;

// What one load did. `error` empty means the configuration is in use.
struct HostLoad {
  // One line naming the file and what failed (FILE:LINE:COLUMN: ... for a fault in the
  // document); the running tree, if any, stays.
  std::string error;
  // What a person should hear although the load went on (a dictionary that cannot be read),
  // one line each naming the file.
  std::vector<std::string> notes;
  // What the configuration check found (see TConfigurationCheck), in document order.
  std::vector<TFinding> findings;
};

// "N warnings; see them with: tsumiki-replay --check PATH" for a start-up line, or "" when
// there are none.
std::string findingsSummary(const std::string& path, std::size_t findings);
// "no warnings", "1 warning", "N warnings".
std::string warningCount(std::size_t findings);

class EngineHost {
 public:
  enum class HeldKeys {
    Release,  // key-ups for the keys actions still hold down
    Leave,    // nothing is sent (the desktop is gone, or the replay ends as it always has)
  };

  EngineHost();
  // Releases the tree as release() does (learning dictionaries are saved).
  ~EngineHost();
  EngineHost(const EngineHost&) = delete;
  EngineHost& operator=(const EngineHost&) = delete;

  // Reads the configuration's bytes at `path` (the name goes through no locale) and checks
  // it. Without a tree it simply loads. With one it reloads: a configuration that does not
  // load changes nothing; otherwise the running tree saves what it learnt, releases its held
  // keys and goes before the new tree, read after that save, takes over. Words the old tree
  // could not save reach the new tree through its learning dictionaries (a note says so).
  HostLoad load(const std::string& path);
  bool loaded() const { return bool(holder); }

  // One key event; nothing without a tree.
  void handleKey(int code, int kind);
  // Lets go of the tree (learning dictionaries are saved as it goes).
  void release(HeldKeys keys = HeldKeys::Release);

  // One use of `word` for `reading` (Shift_JIS) in the default candidate-word item's learning
  // dictionaries; nothing without a tree.
  void storeLearningPair(const std::string& reading, const std::string& word);
  // The default candidate-word item's headword (Shift_JIS); "" without one.
  std::string headword() const;

  // What the status display shows now. Taken again only when a key event, a load or a
  // learning pair came since the last one (or other guides are asked for); empty without a
  // tree. With Guides::WithChoices, whose questions leave the tree as it was, a key event that
  // ran nothing of the tree (most releases) does not count. The reference stays valid until
  // the next call; its `taken` tells a snapshot taken again from the same one.
  const StatusSnapshot& status(StatusSnapshot::Guides guides = StatusSnapshot::Guides::AsDisplayed);

 private:
  boost::shared_ptr<THolder> holder;
  StatusSnapshot snapshot;
  unsigned long changes = 1;       // counts what may change the tree's answers
  unsigned long snapshotAt = 0;    // `changes` when `snapshot` was taken
  unsigned long runs = 1;          // the same, without key events that ran nothing
  unsigned long snapshotRuns = 0;  // `runs` when `snapshot` was taken
  StatusSnapshot::Guides snapshotGuides = StatusSnapshot::Guides::AsDisplayed;
};

}  // namespace Tsumiki
