// The test keyboard of a desktop: a program (x11_keyboard or wayland_keyboard) that takes the
// commands of key_commands.h on its standard input and answers each once the display server
// has the events. The Wayland one is one virtual keyboard for the whole test.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "tests/support/child_process.h"

namespace Tsumiki::Fcitx5Testing {

using namespace std::chrono_literals;
using Testing::ChildProcess;
using Testing::LaunchOptions;
using Testing::readLine;

class TestKeyboard {
 public:
  // `lost` is called (and must not return) when the keyboard stops answering.
  TestKeyboard(const LaunchOptions& launch, std::function<void(const std::string&)> lost);
  ~TestKeyboard();
  TestKeyboard(const TestKeyboard&) = delete;
  TestKeyboard& operator=(const TestKeyboard&) = delete;

  // Runs one command; returns CLOCK_MONOTONIC nanoseconds when its first event left.
  // A command the keyboard refuses (unknown keysym) throws std::invalid_argument.
  std::int64_t send(const std::string& command);
  // KEY: a keysym name ("a", "Return", "Control_L") or "#N" for evdev code N.
  std::int64_t tap(const std::string& key) { return send("tap " + key); }
  std::int64_t down(const std::string& key) { return send("down " + key); }
  std::int64_t up(const std::string& key) { return send("up " + key); }
  // Presses in order, releases in reverse: chord({"Control_L", "s"}).
  std::int64_t chord(std::initializer_list<std::string> keys);
  // ASCII text, Shift added where the US layout needs it.
  std::int64_t type(const std::string& text) { return send("type " + text); }
  // Waits for the first answer (the keyboard is connected and has its keymap).
  bool waitReady(std::chrono::milliseconds timeout);

 private:
  ChildProcess process;
  std::function<void(const std::string&)> lost;
  std::string buffer;
};

}  // namespace Tsumiki::Fcitx5Testing
