// Prints how long InputPilot's requests take to show in a real framework (fcitx5 with anthy,
// a GTK text field, all under a private Xvfb): from the export call to the state change read
// back from fcitx5, and per character of InputIme until the composition shows it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "inputpilot/dbus_link.h"
#include "inputpilot/inputpilot.h"
#include "tests/inputpilot/framework_session.h"

using namespace InputPilot;
using namespace InputPilot::Testing;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Figures {
  std::vector<double> values;
  void print(const char* what) {
    std::sort(values.begin(), values.end());
    std::printf("%-44s median %8.2f ms   max %8.2f ms   (%zu runs)\n", what,
                values[values.size() / 2], values.back(), values.size());
  }
};

int state(DBusLink& bus) {
  int value = 0;
  intArg(bus.call("org.fcitx.Fcitx5", "/controller", "org.fcitx.Fcitx.Controller1", "State").get(),
         value);
  return value;
}

}  // namespace

int main() {
  if (std::string missing = missingPackage("fcitx5"); !missing.empty()) {
    std::printf("not measured: %s\n", missing.c_str());
    return 0;
  }
  FrameworkSession session("fcitx5");
  if (!InstallInputPilot(session.appWindow())) {
    std::printf("InstallInputPilot failed\n");
    return 1;
  }
  DBusLink bus;
  std::string error;
  bus.openSession(error);
  const int runs = 20;

  Figures on, off, alpha, native, alphaCall, perChar;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    SetCurrentWindowImeOn();
    if (!waitUntil([&] { return state(bus) == 2; }, 5s))
      std::fprintf(stderr, "run %d: on not seen\n", i);
    on.values.push_back(ms(Clock::now() - start));

    // A mode is observed as what the next typed key composes.
    start = Clock::now();
    SetCurrentWindowImeAlphaNum();
    alphaCall.values.push_back(ms(Clock::now() - start));
    session.type("a");
    // anthy commits a wide letter at once or keeps it composing, depending on what came before.
    waitUntil(
        [&] { return (session.committed() + session.preedit()).find("ａ") != std::string::npos; },
        5s);
    alpha.values.push_back(ms(Clock::now() - start));
    session.pressReturn();
    waitUntil([&] { return session.preedit().empty(); }, 5s);

    start = Clock::now();
    SetCurrentWindowImeNative();
    session.type("a");
    session.waitForPreedit("あ", 5s);
    native.values.push_back(ms(Clock::now() - start));
    session.pressReturn();
    waitUntil([&] { return session.preedit().empty(); }, 5s);
    session.clear();

    const std::string text = toShiftJis("かなにゅうりょくのそくどをはかる");
    const std::size_t characters = 16;
    start = Clock::now();
    InputIme(text.c_str());
    session.waitForPreedit("かなにゅうりょくのそくどをはかる", 10s);
    perChar.values.push_back(ms(Clock::now() - start) / characters);
    session.pressReturn();
    waitUntil([&] { return session.preedit().empty(); }, 5s);
    session.clear();

    start = Clock::now();
    SetCurrentWindowImeOff();
    waitUntil([&] { return state(bus) == 1; }, 5s);
    off.values.push_back(ms(Clock::now() - start));
  }
  UninstallInputPilot();
  on.print("on: call to fcitx5 State 2");
  off.print("off: call to fcitx5 State 1");
  alphaCall.print("alphanumeric: the call itself (read back)");
  alpha.print("alphanumeric: call to a typed key composing");
  native.print("native: call to a typed key composing");
  perChar.print("InputIme: per character until composed");
  return 0;
}
