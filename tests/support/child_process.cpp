/*
 * Launches a program with fork and exec, wires its standard streams, and reaps it. The constructor
 * leaves the pid and this process's pipe ends behind; from then on running() polls the child and
 * stores its wait status in `ended`, which exitCode() and signal() rely on. waitForExit() is a
 * loop over running(), and stop(), also called by the destructor, goes from a polite signal to
 * SIGKILL. readLine() takes whole lines from a descriptor such as stdoutFd().
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace Tsumiki::Testing {

std::vector<std::string> currentEnvironment() {
  std::vector<std::string> out;
  for (char** var = environ; *var; ++var) out.emplace_back(*var);
  return out;
}

void setVariable(std::vector<std::string>& environment, const std::string& assignment) {
  // The name keeps its '=', so "HOME=/x" replaces "HOME=/y" but leaves "HOMEDIR=/z" alone.
  // `assignment` must therefore contain an '='.
  const std::string name = assignment.substr(0, assignment.find('=') + 1);
  std::vector<std::string> kept;
  for (std::string& variable : environment)
    if (variable.rfind(name, 0) != 0) kept.push_back(std::move(variable));
  kept.push_back(assignment);
  environment = std::move(kept);
}

ChildProcess::ChildProcess(const LaunchOptions& launch) : program(launch.argv.at(0)) {
  // Both arrays are built before the fork, since allocating is not async-signal-safe. They point
  // into the strings of `launch`, which must stay unchanged until exec.
  std::vector<char*> argv, envp;
  for (const auto& arg : launch.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  for (const auto& var : launch.environment) envp.push_back(const_cast<char*>(var.c_str()));
  envp.push_back(nullptr);
  int in[2] = {-1, -1}, out[2] = {-1, -1};
  // Close-on-exec keeps these descriptors out of other programs started later; a stray copy of a
  // write end would hold back end of file. The dup2 copies on 0, 1 and 2 lose the flag and survive
  // exec.
  if ((launch.pipeStdin && pipe2(in, O_CLOEXEC) != 0) ||
      (launch.pipeStdout && pipe2(out, O_CLOEXEC) != 0))
    throw std::runtime_error("cannot make a pipe for " + program);
  const int logFlags = O_WRONLY | O_CREAT | O_CLOEXEC | (launch.truncateLog ? O_TRUNC : O_APPEND);
  int log = open(launch.log.empty() ? "/dev/null" : launch.log.c_str(), logFlags, 0644);
  int output = launch.stdoutFile.empty() ? -1
                                         : open(launch.stdoutFile.c_str(),
                                                O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int deathSignal = launch.deathSignal;
  pid_t parent = getpid();
  child = fork();
  if (child == 0) {
    // Only async-signal-safe calls from here to exec.
    prctl(PR_SET_PDEATHSIG, deathSignal);
    // The parent may have died between fork and prctl, and then no death signal would ever come; a
    // changed parent pid shows that.
    if (getppid() != parent) _exit(127);
    setpgid(0, 0);
    dup2(launch.pipeStdin ? in[0] : null, 0);
    if (launch.pipeStdout)
      dup2(out[1], 1);
    else if (!launch.inheritOutput)
      dup2(output >= 0 ? output : log, 1);
    if (!launch.inheritOutput) dup2(log, 2);
    execvpe(argv[0], argv.data(), envp.data());
    // A failed exec reaches the parent as exit code 127, not as an exception. _exit skips the
    // stdio buffers inherited from the parent, which would otherwise be written twice.
    _exit(127);
  }
  if (log >= 0) close(log);
  if (output >= 0) close(output);
  if (null >= 0) close(null);
  // The child's ends must be closed here: while this process held out[1], reading fromChild would
  // never reach end of file.
  if (launch.pipeStdin) close(in[0]);
  if (launch.pipeStdout) close(out[1]);
  toChild = launch.pipeStdin ? in[1] : -1;
  fromChild = launch.pipeStdout ? out[0] : -1;
  if (child < 0) {
    if (toChild >= 0) close(toChild);
    if (fromChild >= 0) close(fromChild);
    throw std::runtime_error("cannot start " + program);
  }
  setpgid(child, child);  // also here, so a stop right after the start finds the group
}

bool ChildProcess::running() {
  if (child < 0 || ended) return false;
  int waitStatus = 0;
  // 0 means still running. An error, as when someone else reaped the child, also counts as not
  // running but leaves `ended` empty.
  pid_t got = waitpid(child, &waitStatus, WNOHANG);
  if (got == 0) return true;
  if (got == child) ended = waitStatus;
  return false;
}

bool ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (running()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

std::optional<int> ChildProcess::stop(int signal, std::chrono::milliseconds grace) {
  // A program that reads its input to the end can finish by itself once the pipe closes.
  closeStdin();
  if (child > 0 && running()) {
    kill(-child, signal);
    kill(child, signal);
    if (!waitForExit(grace)) {
      kill(-child, SIGKILL);
      kill(child, SIGKILL);
      int waitStatus = 0;
      if (waitpid(child, &waitStatus, 0) == child) ended = waitStatus;
    }
  }
  // Whatever of its group is left (a program it started) goes too: asked first, since a helper
  // such as the watcher dbus-launch leaves beside an autolaunched bus ends that bus only then.
  if (child > 0 && kill(-child, SIGTERM) == 0) {
    // Signal 0 delivers nothing and only asks whether the group still has members, which it can
    // have after its leader was reaped.
    const auto deadline = std::chrono::steady_clock::now() + 1s;
    while (kill(-child, 0) == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(5ms);
    kill(-child, SIGKILL);
  }
  if (fromChild >= 0) close(fromChild);
  // Resetting to -1 keeps a second stop(), such as the destructor's after an explicit call, from
  // closing a reused descriptor number.
  fromChild = -1;
  return ended;
}

std::optional<int> ChildProcess::exitCode() const {
  if (!ended) return std::nullopt;
  // SIGKILL (9) gives 137 and SIGTERM (15) gives 143.
  return WIFEXITED(*ended) ? WEXITSTATUS(*ended) : 128 + WTERMSIG(*ended);
}

void ChildProcess::signal(int number) {
  // Once the child is reaped its pid may belong to another process, hence the check of `ended`.
  if (child > 0 && !ended) kill(child, number);
}

int runProgram(const LaunchOptions& launch, std::chrono::milliseconds timeout) {
  try {
    ChildProcess process(launch);
    // Returning here destroys `process`, which stops the program that ran out of time.
    if (!process.waitForExit(timeout)) return -1;
    return process.exitCode().value_or(-1);
  } catch (const std::runtime_error&) {
    return -1;
  }
}

void ChildProcess::closeStdin() {
  if (toChild >= 0) close(toChild);
  toChild = -1;
}

std::optional<std::string> readLine(int fd, std::string& buffer,
                                    std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Buffered lines come first, even with no time left or a closed descriptor: "a\nb" returns "a"
    // and leaves "b" for the next call.
    auto newline = buffer.find('\n');
    if (newline != std::string::npos) {
      std::string line = buffer.substr(0, newline);
      buffer.erase(0, newline + 1);
      return line;
    }
    // The time left is worked out anew each round, so input arriving in pieces cannot stretch the
    // timeout.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || fd < 0) return std::nullopt;
    pollfd readable{fd, POLLIN, 0};
    int ready = poll(&readable, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    char chunk[4096];
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) return std::nullopt;
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
}

std::string logTail(const std::string& path, int lines) {
  std::ifstream in(path);
  std::vector<std::string> all;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) all.push_back(line);
  std::string tail;
  // With lines = 3, five non-empty lines start at index 2, and two lines start at 0.
  for (std::size_t i = all.size() > static_cast<std::size_t>(lines) ? all.size() - lines : 0;
       i < all.size(); ++i)
    tail += (tail.empty() ? "" : " | ") + all[i];
  return tail.empty() ? "nothing in " + path : tail;
}

}  // namespace Tsumiki::Testing
