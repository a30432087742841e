// A private desktop for the IME tests: Xvfb, a D-Bus session, an input method framework and
// the GTK text field application, all started here and stopped by the destructor. The
// environment of this process (DISPLAY, the bus, HOME and XDG dirs) is pointed at them, so
// InputPilot, loaded in this process, finds them. Setup failures throw std::runtime_error.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/dbus_session.h"
#include "tests/support/wait_until.h"
#include "tests/support/xvfb_server.h"

namespace InputPilot::Testing {

using namespace std::chrono_literals;

// The frameworks are asked over D-Bus while a test waits: every 10 ms is often enough.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = 5s) {
  return Tsumiki::Testing::waitUntil(condition, timeout, 10ms);
}

// UTF-8 text of a test as the Shift_JIS (CP932) that InputIme takes.
std::string toShiftJis(const std::string& utf8);

// Why the IME tests of `framework` ("fcitx5" or "ibus") cannot run here (a missing package),
// or empty.
std::string missingPackage(const std::string& framework);

class FrameworkSession {
 public:
  explicit FrameworkSession(const std::string& framework);
  ~FrameworkSession();
  FrameworkSession(const FrameworkSession&) = delete;
  FrameworkSession& operator=(const FrameworkSession&) = delete;

  // The X window id of the text field application's top-level window.
  unsigned long appWindow() const { return window; }
  // The process id of the framework (fcitx5 or ibus-daemon), to stop or kill it.
  int frameworkProcess() const { return framework ? framework->pid() : -1; }
  // Takes the display away (kills Xvfb); type, pressReturn and existingAtom are not to be
  // used after it.
  void killDisplay();
  // Ends ibus-daemon and starts a new one, at a new address (an "ibus restart").
  void restartIbus();

  // Text committed to the field since the last clear, and the composition shown now.
  std::string committed() const;
  std::string preedit() const;
  void clear();
  bool waitForCommitted(const std::string& text, std::chrono::milliseconds timeout = 5s) const;
  bool waitForPreedit(const std::string& text, std::chrono::milliseconds timeout = 5s) const;

  // The atom registered under `name`, 0 when nobody has registered it.
  unsigned long existingAtom(const std::string& name) const;

  // Keys typed by a person at the keyboard (XTest on the harness's own connection).
  void type(const std::string& ascii);
  void pressReturn();

 private:
  void stop();
  // Starts `argv` in this process's environment, output in ROOT/NAME.log.
  Tsumiki::Testing::ChildProcess& spawn(const std::vector<std::string>& argv,
                                        bool pipeStdout = false);
  void startFcitx5();
  void startIbus();
  void startApp(const std::string& framework);
  void readApp(int fd);

  std::string root;
  std::unique_ptr<Tsumiki::Testing::XvfbServer> xvfb;
  std::unique_ptr<Tsumiki::Testing::DbusSession> bus;
  // Started after the server and the bus, ended before them, newest first.
  std::vector<std::unique_ptr<Tsumiki::Testing::ChildProcess>> children;
  Tsumiki::Testing::ChildProcess* framework = nullptr;
  unsigned long window = 0;
  void* display = nullptr;
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::string commits;
  std::string composing;
  std::thread reader;
};

}  // namespace InputPilot::Testing
