#include "tests/x11/hook_program.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace Tsumiki::Testing {

HookProgram::HookProgram(bool keyChannel) {
  LaunchOptions launch;
  launch.argv = {KEYWARDEN_HOOK_HOLDER};
  if (keyChannel) launch.argv.push_back("channel");
  launch.pipeStdin = true;
  launch.pipeStdout = true;
  launch.inheritOutput = true;  // its standard error is the test's
  child = std::make_unique<ChildProcess>(launch);
  std::string first = line(std::chrono::seconds(10));
  if (first.rfind("installed ", 0) == 0) window = std::strtoul(first.c_str() + 10, nullptr, 10);
}

HookProgram::~HookProgram() { end(SIGKILL); }

std::string HookProgram::line(std::chrono::milliseconds timeout) {
  if (!child) return "";
  return readLine(child->stdoutFd(), buffered, timeout).value_or("");
}

void HookProgram::command(const std::string& text) {
  std::string line = text + "\n";
  if (!child ||
      write(child->stdinFd(), line.data(), line.size()) != static_cast<ssize_t>(line.size()))
    throw std::runtime_error("hook program: cannot send \"" + text + "\"");
}

void HookProgram::signal(int number) {
  if (child) child->signal(number);
}

void HookProgram::end(int number) {
  if (!child) return;
  child->signal(number);
  if (number != SIGKILL) child->signal(SIGCONT);  // a stopped program acts on it only then
  if (!child->waitForExit(60s))
    std::fprintf(stderr, "hook program: still running 60 s after signal %d; killed\n", number);
  child.reset();
}

}  // namespace Tsumiki::Testing
