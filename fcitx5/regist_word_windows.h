// The word registration windows of the fcitx5 front end: each a small window process of ours
// (tsumiki-regist-word beside the addon) that writes the pair back on its standard output,
// read here on fcitx5's event loop; the pair goes to the engine's learning dictionary, so
// there is only ever one writer of its file.
#pragma once

#include <fcitx-utils/event.h>
#include <sys/types.h>

#include <functional>
#include <list>
#include <memory>
#include <string>

namespace Tsumiki {

class RegistWordWindows {
 public:
  // `store(reading, word)` (UTF-8) runs on the loop for each pair a window's OK gives.
  RegistWordWindows(fcitx::EventLoop& loop, std::string program,
                    std::function<void(const std::string&, const std::string&)> store);
  ~RegistWordWindows();  // closeAll()
  // Takes a pair already written by a window that is closing, then closes every window (on
  // unload: none outlives the addon) and reaps it.
  void closeAll();

  // Opens another window showing `headword` (UTF-8) in both fields; false with a line on
  // standard error when it cannot be started.
  bool open(const std::string& headword);

 private:
  struct Window {
    pid_t pid = -1;
    int fd = -1;
    std::string output;
    bool done = false;
    std::unique_ptr<fcitx::EventSourceIO> reader;
  };
  void read(Window& window);
  // The window's output is complete: stores its pair, if it gave one.
  void take(Window& window);
  // Ends a window's process (SIGTERM, SIGKILL after half a second) and reaps it.
  static void end(pid_t pid);
  // Lets go of the windows that have ended (their process reaped, their pipe closed).
  void sweep();

  fcitx::EventLoop& loop;
  std::string program;
  std::function<void(const std::string&, const std::string&)> store;
  std::list<Window> windows;
};

}  // namespace Tsumiki
