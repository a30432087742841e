// Runs the whole key path headless: a private X server, a harness keyboard typing as a person,
// Keywarden capturing its keys, the key engine handling them, and the x11 backend typing into a
// receiving client, whose text is shown at the end.
//   tsumiki-x11-typist CONFIGURATION EVENTS
// EVENTS lines: "press HEX", "down HEX", "up HEX" (a key-down, a key-up, or both),
// "keystate HEX down|up" (a key held by the person), "#" comments.
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "config/configuration_loader.h"
#include "items/holder.h"
#include "keywarden/keywarden.h"
#include "platform/recording_desktop.h"
#include "platform/x11/x11_desktop.h"
#include "tests/support/x11_testing.h"
#include "text/cp932.h"

using namespace Tsumiki;
using namespace Tsumiki::Testing;

namespace {

struct Step {
  int vk;
  bool down, up;
};

std::vector<Step> readEvents(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path + ": cannot open the events file");
  std::vector<Step> steps;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::istringstream words(line);
    std::string verb, code, state;
    words >> verb >> code >> state;
    if (verb.empty() || verb[0] == '#') continue;
    int vk = 0;
    try {
      vk = std::stoi(code, nullptr, 16);
    } catch (const std::exception&) {
      vk = -1;
    }
    if (vk <= 0 || vk > 255) {
      throw std::runtime_error(path + ":" + std::to_string(number) + ": bad key code \"" + code +
                               "\"");
    }
    if (verb == "keystate") verb = state;
    if (verb == "press") {
      steps.push_back({vk, true, true});
    } else if (verb == "down" || verb == "up") {
      steps.push_back({vk, verb == "down", verb == "up"});
    } else {
      throw std::runtime_error(path + ":" + std::to_string(number) + ": unknown event \"" + verb +
                               "\"");
    }
  }
  return steps;
}

int run(const std::string& configuration, const std::string& eventsPath) {
  std::vector<Step> steps = readEvents(eventsPath);
  XvfbServer server;
  server.exportDisplay();
  ReceiverClient receiver(server.displayName());
  receiver.focus();
  HarnessKeyboard harness(server.displayName());
  X11Desktop desktop(server.displayName());
  ScopedDesktop installed(desktop);
  TConfigurationLoad load = loadConfigurationFile(configuration);
  if (!load.holder) throw std::runtime_error(load.error);
  std::printf("display %s, configuration %s\n", server.displayName().c_str(),
              configuration.c_str());

  // The window's handler, as the desktop program's: take, handle, in arrival order.
  std::mutex mutex;
  std::condition_variable handled;
  long handledCount = 0;
  MessageWindow window(server.displayName(), GetUniqueMessage(), [&](const std::array<long, 5>& m) {
    if (!KeywardenTakeKey(m[2])) return;
    int code = static_cast<int>(m[0] & 0xFF);
    int kind = m[1] ? Up : Down;
    load.holder->handleKey(code, kind);
    std::printf("key 0x%02x %-4s -> table \"%s\"\n", code, kind == Up ? "up" : "down",
                load.holder->getCurrentTableId().c_str());
    std::lock_guard<std::mutex> lock(mutex);
    ++handledCount;
    handled.notify_all();
  });
  if (!InstallHook(window.window())) throw std::runtime_error("InstallHook failed");

  long expected = 0;
  for (const Step& step : steps) {
    // A person waits for nothing, but one key after another keeps the output readable.
    if (step.down) harness.press(step.vk), ++expected;
    if (step.up) harness.release(step.vk), ++expected;
    std::unique_lock<std::mutex> lock(mutex);
    if (!handled.wait_for(lock, 5s, [&] { return handledCount >= expected; })) {
      UninstallHook();
      throw std::runtime_error("a key message did not arrive");
    }
  }
  UninstallHook();
  load.holder->releaseAllHeldKeys();
  // Everything the engine sent is in the receiver once a marker typed after it is.
  desktop.sendImeChars("\x81\xA1");  // ■
  const std::string marker = "\xE2\x96\xA0";
  waitUntil([&] { return receiver.text().find(marker) != std::string::npos; });
  std::string text = receiver.text();
  text = text.substr(0, text.find(marker));
  std::printf("the receiver got: \"%s\"\n", text.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s CONFIGURATION EVENTS\n", argv[0]);
    return 2;
  }
  try {
    return run(argv[1], argv[2]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tsumiki-x11-typist: %s\n", error.what());
    return 1;
  }
}
