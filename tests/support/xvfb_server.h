// A private X server for one test: Xvfb on a display number the server picks itself
// (-displayfd), started with -noreset, through ChildProcess; the constructor returns once the
// server answers, the destructor stops it.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace Tsumiki::Testing {

struct XvfbOptions {
  std::vector<std::string> environment = currentEnvironment();
  std::string log;  // Xvfb's output; "" throws it away
  std::chrono::milliseconds timeout = 20s;
  // A server that does not come up ends the test with exit status 75 (desktop_unavailable.h);
  // false throws std::runtime_error instead, for a caller that tears down more first.
  bool exitOnFailure = true;
};

class XvfbServer {
 public:
  explicit XvfbServer(const XvfbOptions& options = {});
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  const std::string& displayName() const { return name; }  // ":N"
  pid_t pid() const { return server ? server->pid() : -1; }
  // Sets DISPLAY to this server for the rest of the process (for tools and libraries that
  // open the default display).
  void exportDisplay() const;
  // setxkbmap on the core keyboard and on every keyboard device that exists now ("us" with
  // "pc105", "jp" with "jp106"); create harness keyboards first. False if setxkbmap failed.
  bool setLayout(const std::string& layout, const std::string& model) const;
  // Kills the server at once, as a crash would (a display lost under its clients).
  void kill();

 private:
  [[noreturn]] void fail(const XvfbOptions& options, const std::string& why);

  std::string name;
  std::unique_ptr<ChildProcess> server;
};

}  // namespace Tsumiki::Testing
