// Runs replay events through a holder and writes the transcript: every desktop effect as it
// happens, then after each key event the display refresh the main window performs.
#pragma once

#include <boost/shared_ptr.hpp>
#include <iosfwd>
#include <string>

#include "items/holder.h"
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

  void setHolder(boost::shared_ptr<THolder> holder) { this->holder = holder; }
  // One event: a key event with its refresh, or a keyboard-state change (no output).
  void run(const TReplayEvent& event);
  // Lets go of the holder as the program does at exit.
  void release() { holder.reset(); }

 private:
  void keyEvent(int code, int kind);
  void refresh(int code, int kind);

  std::ostream& out;
  RecordingDesktop desktop;
  ScopedDesktop installed;
  boost::shared_ptr<THolder> holder;
};

}  // namespace Tsumiki
