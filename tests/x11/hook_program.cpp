#include "tests/x11/hook_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace Tsumiki::Testing {

HookProgram::HookProgram() {
  int output[2], input[2];
  if (pipe2(output, O_CLOEXEC) != 0 || pipe2(input, O_CLOEXEC) != 0)
    throw std::runtime_error("hook program: no pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  char* argv[] = {const_cast<char*>(KEYWARDEN_HOOK_HOLDER), nullptr};
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv, environ) != 0) child = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(output[1]);
  close(input[0]);
  out = output[0];
  in = input[1];
  std::string first = line(std::chrono::seconds(10));
  if (first.rfind("installed ", 0) == 0) window = std::strtoul(first.c_str() + 10, nullptr, 10);
}

HookProgram::~HookProgram() {
  end(SIGKILL);
  close(out);
  close(in);
}

std::string HookProgram::line(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::size_t newline = buffered.find('\n');
    if (newline != std::string::npos) {
      std::string text = buffered.substr(0, newline);
      buffered.erase(0, newline + 1);
      return text;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd readable{out, POLLIN, 0};
    if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) return "";
    char chunk[256];
    ssize_t got = read(out, chunk, sizeof chunk);
    if (got <= 0) return "";
    buffered.append(chunk, static_cast<std::size_t>(got));
  }
}

void HookProgram::command(const std::string& text) {
  std::string line = text + "\n";
  if (write(in, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
    throw std::runtime_error("hook program: cannot send \"" + text + "\"");
}

void HookProgram::signal(int number) {
  if (child > 0) kill(child, number);
}

void HookProgram::end(int number) {
  if (child <= 0) return;
  kill(child, number);
  if (number != SIGKILL) kill(child, SIGCONT);  // a stopped program acts on it only then
  waitpid(child, nullptr, 0);
  child = -1;
}

}  // namespace Tsumiki::Testing
