// Latency from a harness key press to what the receiver gets, under a private Xvfb:
//   (i)  a key remapped by the tool (A pressed, B sent),
//   (ii) a 6-character Japanese word typed by SendImeChars,
// and the same delivered by xdotool key / xdotool type as the baseline. Prints figures only.
#include <signal.h>
#include <sys/wait.h>
#include <memory>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <thread>

#include "keywarden/keywarden.h"
#include "platform/x11/x11_desktop.h"
#include "tests/support/x11_testing.h"
#include "text/cp932.h"


using namespace Tsumiki;
using namespace Tsumiki::Testing;
using Clock = std::chrono::steady_clock;

namespace {

// Words of six characters, each with characters of its own, so that every word binds keycodes.
const char* const kWords[] = {"日本語変換中", "漢字仮名交文", "東京大阪名古", "春夏秋冬朝夜",
                              "山川海空雨雪", "赤青黄緑白黒", "一二三四五六", "花鳥風月星光"};

struct Figures {
  std::vector<double> ms;
  void add(Clock::duration d) {
    ms.push_back(std::chrono::duration<double, std::milli>(d).count());
  }
  double at(double q) {
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0 : ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))];
  }
  void print(const char* what) {
    std::printf("  %-34s median %8.3f ms   p99 %8.3f ms   (n=%zu)\n", what, at(0.5), at(0.99),
                ms.size());
  }
};

// Runs `args` and returns at once; the caller waits for what it delivers.
std::unique_ptr<ChildProcess> start(const std::vector<std::string>& args) {
  LaunchOptions launch;
  launch.argv = args;
  launch.inheritOutput = true;
  return std::make_unique<ChildProcess>(launch);
}

class Bench {
 public:
  Bench() : receiver(server.displayName()), harness(server.displayName()) {
    server.exportDisplay();
    receiver.focus();
    harness.followCoreFocus();
  }

  // Waits until the receiver holds `expected`; the time of the text that completed it.
  Clock::time_point arrival(const std::string& expected) {
    if (!receiver.waitForText(expected, 10s)) {
      std::fprintf(stderr, "latency: \"%s\" did not arrive (got \"%s\")\n", expected.c_str(),
                   receiver.text().c_str());
      std::exit(1);
    }
    return receiver.lastTextAt();
  }

  XvfbServer server;
  ReceiverClient receiver;
  HarnessKeyboard harness;
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
  int baselineRounds = std::max(5, rounds / 10);
  Bench bench;
  std::string word;  // Shift_JIS of the word the window types next

  {
    X11Desktop desktop(bench.server.displayName());
    MessageWindow window(bench.server.displayName(), GetUniqueMessage(),
                         [&](const std::array<long, 5>& m) {
                           if (!KeywardenTakeKey(m[2])) return;
                           if (m[1] == 0 && (m[0] & 0xFF) == 'A') {
                             desktop.sendKey('B', false);
                             desktop.sendKey('B', true);
                           } else if (m[1] == 0 && (m[0] & 0xFF) == 'J') {
                             desktop.sendImeChars(word);
                           }
                         });
    if (!InstallHook(window.window())) {
      std::fprintf(stderr, "latency: InstallHook failed\n");
      return 1;
    }
    Figures remapped, same, fresh;
    for (int i = 0; i < rounds; ++i) {
      bench.receiver.clear();
      Clock::time_point t0 = Clock::now();
      bench.harness.tap('A');
      remapped.add(bench.arrival("b") - t0);
      std::this_thread::sleep_for(20ms);  // a person's pace between keys
    }
    for (int i = 0; i < rounds; ++i) {
      bool repeat = i % 2 == 0;
      const char* utf8 = repeat ? kWords[0] : kWords[1 + (i / 2) % 7];
      word = *utf8ToCp932(utf8);
      bench.receiver.clear();
      Clock::time_point t0 = Clock::now();
      bench.harness.tap('J');
      (repeat ? same : fresh).add(bench.arrival(utf8) - t0);
      std::this_thread::sleep_for(60ms);
    }
    UninstallHook();
    std::printf("x11 latency under Xvfb, harness key press to complete arrival in the receiver\n");
    std::printf("(i) remapped key\n");
    remapped.print("Keywarden + sendKey");
    Figures xkey;
    for (int i = 0; i < baselineRounds; ++i) {
      bench.receiver.clear();
      Clock::time_point t0 = Clock::now();
      auto xdotool = start({"xdotool", "key", "b"});
      xkey.add(bench.arrival("b") - t0);
      xdotool->waitForExit(10s);
    }
    xkey.print("xdotool key b");
    std::printf("(ii) 6-character word\n");
    same.print("SendImeChars, keycodes bound");
    fresh.print("SendImeChars, new characters");
    Figures xtype;
    int lost = 0;
    for (int i = 0; i < baselineRounds; ++i) {
      bench.receiver.clear();
      Clock::time_point t0 = Clock::now();
      const char* text = kWords[1 + i % 7];
      start({"xdotool", "type", text})->waitForExit(10s);
      // xdotool rebinds one keycode per character and may lose some: count those apart.
      if (bench.receiver.waitForText(text, 2s)) {
        xtype.add(bench.receiver.lastTextAt() - t0);
      } else {
        ++lost;
      }
    }
    xtype.print("xdotool type");
    if (lost)
      std::printf("  xdotool type lost characters in %d of %d words\n", lost, baselineRounds);
    double ours = std::max(same.at(0.5), fresh.at(0.5));
    std::printf("  xdotool type / SendImeChars (slower median): %.0fx\n", xtype.at(0.5) / ours);
  }
  return 0;
}
