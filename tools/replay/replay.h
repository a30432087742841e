// Runs replay events through the engine host and writes the transcript: every desktop effect
// as it happens, then after each key event the status the main window shows.
#pragma once

#include <iosfwd>
#include <string>

#include "host/engine_host.h"
#include "platform/recording_desktop.h"
#include "tools/replay/event_lines.h"

namespace Tsumiki {

// Installs its RecordingDesktop for its lifetime. Not thread-safe.
class TReplay {
 public:
  explicit TReplay(std::ostream& out);
  ~TReplay();
  TReplay(const TReplay&) = delete;
  TReplay& operator=(const TReplay&) = delete;

  // The host the events go to; its tree is read while the recording desktop is installed.
  EngineHost& host() { return engine; }
  // One event: a key event with its refresh, or a keyboard-state change (no output).
  void run(const TReplayEvent& event);
  // Lets go of the tree (learning dictionaries are saved); keys still held stay unsent.
  void release() { engine.release(EngineHost::HeldKeys::Leave); }

 private:
  void keyEvent(int code, int kind);
  void refresh(int code, int kind);

  std::ostream& out;
  RecordingDesktop desktop;
  ScopedDesktop installed;
  EngineHost engine;
};

}  // namespace Tsumiki
