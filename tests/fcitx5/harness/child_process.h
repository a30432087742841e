// A child process of a test desktop: started in a process group of its own, killed with its
// group when stopped, and killed by the kernel if the thread that started it dies first, so a
// crashed test leaves nothing running.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

namespace Tsumiki::Fcitx5Testing {

using namespace std::chrono_literals;

struct LaunchOptions {
  std::vector<std::string> argv;
  std::vector<std::string> environment;  // NAME=VALUE, the whole environment
  std::string log;                       // standard error, and standard output unless piped
  bool pipeStdin = false;
  bool pipeStdout = false;
  bool inheritOutput = false;  // keeps this process's stdout and stderr instead of the log
};

class ChildProcess {
 public:
  // Throws std::runtime_error when the program cannot be started.
  explicit ChildProcess(const LaunchOptions& launch);
  ~ChildProcess() { stop(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return child; }
  const std::string& name() const { return program; }
  int stdinFd() const { return toChild; }
  int stdoutFd() const { return fromChild; }
  // Whether it still runs (reaps it when it has ended).
  bool running();
  // The wait status once it has ended.
  std::optional<int> status() const { return ended; }
  // Sends `signal` to its group, waits up to `grace`, then kills the group. Returns the wait
  // status (nullopt if it had already been reaped by someone else).
  std::optional<int> stop(int signal = SIGTERM, std::chrono::milliseconds grace = 3s);
  // Waits up to `timeout` for it to end by itself.
  bool waitForExit(std::chrono::milliseconds timeout);
  // Closes the pipe to its standard input (end of input).
  void closeStdin();

 private:
  pid_t child = -1;
  std::string program;
  int toChild = -1;
  int fromChild = -1;
  std::optional<int> ended;
};

// Reads one line from `fd` within `timeout` (without the newline); nullopt at end of file or
// when the time is up. Keeps what it read past the line in `buffer`.
std::optional<std::string> readLine(int fd, std::string& buffer, std::chrono::milliseconds timeout);

// The last `lines` lines of a log file, for a one-line reason.
std::string logTail(const std::string& path, int lines = 3);

}  // namespace Tsumiki::Fcitx5Testing
