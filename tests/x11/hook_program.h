// The hook holder (hook_holder.cpp) run as a program of its own, for tests that stop, stall
// and kill the program that holds Keywarden.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "tests/support/child_process.h"

namespace Tsumiki::Testing {

class HookProgram {
 public:
  // Starts it on $DISPLAY and waits for its first line; installed() tells how that went.
  // `keyChannel`: it takes the key messages through Keywarden's key channel.
  explicit HookProgram(bool keyChannel = false);
  ~HookProgram();  // kill -9, if it still runs
  HookProgram(const HookProgram&) = delete;
  HookProgram& operator=(const HookProgram&) = delete;

  bool installed() const { return window != None; }
  Window hookWindow() const { return window; }
  pid_t pid() const { return child ? child->pid() : -1; }
  // The next line it prints, without the newline; empty when none comes within `timeout`.
  std::string line(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Sends one command line (see hook_holder.cpp).
  void command(const std::string& text);
  void signal(int number);
  // Sends `number` and waits until it has ended.
  void end(int number);

 private:
  std::unique_ptr<ChildProcess> child;
  std::string buffered;
  Window window = None;
};

}  // namespace Tsumiki::Testing
