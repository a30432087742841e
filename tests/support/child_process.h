// A child process of a test: started in a process group of its own, killed with its group
// when stopped, and killed by the kernel if the thread that started it dies first, so a
// crashed test leaves nothing running. Every helper program of a test desktop (X server, bus,
// window manager, input method framework, fields, the program under test) runs through it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

namespace Tsumiki::Testing {

using namespace std::chrono_literals;

// This process's environment as it is now (NAME=VALUE).
std::vector<std::string> currentEnvironment();
// NAME=VALUE replaced or added.
void setVariable(std::vector<std::string>& environment, const std::string& assignment);

struct LaunchOptions {
  std::vector<std::string> argv;                                // argv[0] is looked up in PATH
  std::vector<std::string> environment = currentEnvironment();  // the whole environment
  std::string log{};  // standard error, and standard output unless piped; "" for /dev/null
  bool pipeStdin = false;
  bool pipeStdout = false;
  bool inheritOutput = false;  // keeps this process's stdout and stderr instead of the log
  // Standard output when it is neither piped nor inherited; "" for the log.
  std::string stdoutFile{};
  bool truncateLog = false;   // the log starts empty (else it is appended to)
  int deathSignal = SIGKILL;  // what the child gets when the starting thread dies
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
  // Its exit status, or 128 + the signal that ended it; nullopt while it runs.
  std::optional<int> exitCode() const;
  // Sends `signal` to its group, waits up to `grace`, then kills the group. Returns the wait
  // status (nullopt if it had already been reaped by someone else).
  std::optional<int> stop(int signal = SIGTERM, std::chrono::milliseconds grace = 3s);
  // Sends `signal` to the process alone.
  void signal(int signal);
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

// Runs `launch` to its end (killed after `timeout`); its exit code as exitCode() gives it, -1
// when it could not start or did not end in time.
int runProgram(const LaunchOptions& launch, std::chrono::milliseconds timeout = 60s);

// Reads one line from `fd` within `timeout` (without the newline); nullopt at end of file or
// when the time is up. Keeps what it read past the line in `buffer`.
std::optional<std::string> readLine(int fd, std::string& buffer, std::chrono::milliseconds timeout);

// The last `lines` lines of a log file, for a one-line reason.
std::string logTail(const std::string& path, int lines = 3);

}  // namespace Tsumiki::Testing
