// A private D-Bus session bus for one test desktop: dbus-daemon with a configuration of its
// own that lists no service folders, so that a name asked for is never started behind the
// test's back (a second fcitx5, an input method the test stopped). A test that needs the bus
// to start a service names it, and gets that one alone.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace Tsumiki::Testing {

struct DbusSessionOptions {
  std::string folder;  // an existing folder for the socket, the configuration and dbus.log
  std::vector<std::string> environment = currentEnvironment();
  // Services the bus may start, by name (/usr/share/dbus-1/services/NAME.service).
  std::vector<std::string> services;
  std::chrono::milliseconds timeout = 20s;
};

class DbusSession {
 public:
  // Returns once the bus has printed its address; throws std::runtime_error with a one-line
  // reason when it does not.
  explicit DbusSession(const DbusSessionOptions& options);
  DbusSession(const DbusSession&) = delete;
  DbusSession& operator=(const DbusSession&) = delete;

  const std::string& address() const { return busAddress; }  // DBUS_SESSION_BUS_ADDRESS
  pid_t pid() const { return daemon->pid(); }

 private:
  std::string busAddress;
  std::unique_ptr<ChildProcess> daemon;
};

}  // namespace Tsumiki::Testing
