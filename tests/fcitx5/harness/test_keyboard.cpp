#include "tests/fcitx5/harness/test_keyboard.h"

#include <unistd.h>

#include <stdexcept>

namespace Tsumiki::Fcitx5Testing {

TestKeyboard::TestKeyboard(const LaunchOptions& launch,
                           std::function<void(const std::string&)> lost)
    : process(launch), lost(std::move(lost)) {}

TestKeyboard::~TestKeyboard() {
  // End of input releases every key still down.
  process.closeStdin();
  if (!process.waitForExit(2s)) process.stop();
}

bool TestKeyboard::waitReady(std::chrono::milliseconds timeout) {
  // An empty command is skipped; "tap #0"-like probes would type. Ask for an unknown key:
  // the answer shows the keyboard is connected and reading.
  const char probe[] = "up NoSymbol\n";
  if (write(process.stdinFd(), probe, sizeof probe - 1) < 0) return false;
  auto answer = readLine(process.stdoutFd(), buffer, timeout);
  return answer && answer->rfind("error", 0) == 0;
}

std::int64_t TestKeyboard::send(const std::string& command) {
  std::string line = command + "\n";
  if (write(process.stdinFd(), line.data(), line.size()) != static_cast<ssize_t>(line.size()))
    lost("the test keyboard has gone (" + command + ")");
  auto answer = readLine(process.stdoutFd(), buffer, 10s);
  if (!answer) lost("the test keyboard did not answer \"" + command + "\"");
  if (answer->rfind("ok ", 0) == 0) return std::stoll(answer->substr(3));
  if (answer->find("display server") != std::string::npos)
    lost("the test keyboard lost its display server");
  throw std::invalid_argument("test keyboard: \"" + command + "\": " + answer->substr(6));
}

std::int64_t TestKeyboard::chord(std::initializer_list<std::string> keys) {
  std::string command = "chord";
  for (const auto& key : keys) command += " " + key;
  return send(command);
}

}  // namespace Tsumiki::Fcitx5Testing
