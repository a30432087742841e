// The whole program's key path under a private Xvfb, against one bare X hop measured in the
// same run: blocks of keys through the program alternate with blocks of keys sent through the
// server's own XTEST keyboard straight to the receiver, so that the load of the machine weighs
// on both alike. Measured, each from the harness's key press to the receiver's text:
//   - a pass-through key (the sample's start table sends the key it is given),
//   - the word かんじ → 漢字 (kana mode, the reading typed, then the key that chooses it),
//   - xdotool key and xdotool type as the peer.
// Prints medians, 99th percentiles and ratios only.
//   x11-program-latency [BLOCKS [PROGRAM]]   (4 blocks of 50 of each; the build's tsumikifude)
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <sys/wait.h>
#include <memory>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tests/app/app_testing.h"
#include "tests/support/x11_testing.h"

using namespace Tsumiki::Testing;
using namespace AppTesting;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kBlock = 50;
constexpr auto kPace = 20ms;  // a person's pace between keys

double medianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

struct Figures {
  std::vector<double> ms;
  void add(Clock::duration d) {
    ms.push_back(std::chrono::duration<double, std::milli>(d).count());
  }
  double at(double q) {
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0 : ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))];
  }
  double median() { return at(0.5); }
  // The median of the last block of `count`.
  double lastBlock(int count) const {
    return medianOf(std::vector<double>(ms.end() - std::min<size_t>(count, ms.size()), ms.end()));
  }
  void print(const char* what, Figures* hop = nullptr, const std::vector<double>& blocks = {}) {
    std::printf("  %-44s median %7.3f ms  p99 %7.3f ms  (n=%zu)", what, at(0.5), at(0.99),
                ms.size());
    if (hop && hop->median() > 0) std::printf("  %5.2fx one hop", median() / hop->median());
    // Each block against the bare hops just before it: the load of that moment weighs on both.
    if (!blocks.empty()) std::printf(" (blocks: median %.2fx)", medianOf(blocks));
    std::printf("\n");
  }
};

std::unique_ptr<ChildProcess> start(const std::vector<std::string>& args) {
  LaunchOptions launch;
  launch.argv = args;
  launch.inheritOutput = true;
  try {
    return std::make_unique<ChildProcess>(launch);
  } catch (const std::runtime_error&) {
    std::fprintf(stderr, "program-latency: cannot run %s\n", args[0].c_str());
    std::exit(1);
  }
}

class Bench {
 public:
  Bench() : receiver(server.displayName()), harness(server.displayName()) {
    server.exportDisplay();
    bare = XOpenDisplay(server.displayName().c_str());
    if (!bare) throw std::runtime_error("cannot open " + server.displayName());
    bareKey = XKeysymToKeycode(bare, XK_b);
    receiver.focus();
    harness.followCoreFocus();
  }
  ~Bench() { XCloseDisplay(bare); }

  Clock::time_point arrival(const std::string& expected) {
    if (!receiver.waitForText(expected, 10s)) {
      std::fprintf(stderr, "program-latency: \"%s\" did not arrive (got \"%s\")\n",
                   expected.c_str(), receiver.text().c_str());
      std::exit(1);
    }
    return receiver.lastTextAt();
  }

  // One key through the core XTEST keyboard, which no hook grabs: one hop to the receiver.
  void bareHops(Figures& figures) {
    for (int i = 0; i < kBlock; ++i) {
      receiver.clear();
      Clock::time_point t0 = Clock::now();
      XTestFakeKeyEvent(bare, bareKey, True, CurrentTime);
      XTestFakeKeyEvent(bare, bareKey, False, CurrentTime);
      XFlush(bare);
      figures.add(arrival("b") - t0);
      std::this_thread::sleep_for(kPace);
    }
  }

  XvfbServer server;
  ReceiverClient receiver;
  HarnessKeyboard harness;
  Display* bare = nullptr;
  KeyCode bareKey = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const int blocks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4;
  // Another build of the program (an older one, to compare in the same kind of run).
  const std::string programFile = argc > 2 ? argv[2] : programPath();
  char runtime[] = "/tmp/tsumikifude-bench-XXXXXX";
  if (!mkdtemp(runtime)) return 1;
  setenv("XDG_RUNTIME_DIR", runtime, 1);
  const std::string block = std::string(runtime) + "/tsumikifudeinputpilotsharedblk";

  Bench bench;
  AppTesting::ScratchDirectory home;
  writeFile(home.file("dictionary.sjis"), smallDictionary());
  writeFile(home.file(".tsumikifude"),
            sampleConfiguration(home.file("dictionary.sjis"), home.file("learning.txt")));
  Figures keyHop, key, wordHop, word, xkey, xtype;
  std::vector<double> keyBlocks, wordBlocks;  // each block's median over its bare hops' median
  {
    ProgramRun program(programFile, home.path(), bench.server.displayName());
    if (!waitUntil([&] { return std::filesystem::exists(block); }, 20s)) {
      std::fprintf(stderr, "program-latency: the program did not start:\n%s",
                   program.errorOutput().c_str());
      return 1;
    }
    // Kana mode (Caps Lock) shows the status window. Keys that come before the hook is in
    // place go to the receiver: the key is tried again until the window shows.
    Display* look = XOpenDisplay(bench.server.displayName().c_str());
    Window frame = None;
    waitUntil([&] { return (frame = findWindow(look, program.pid(), "つみきふで")) != None; }, 20s);
    bool shown = false;
    for (int tries = 0; tries < 50 && !shown; ++tries) {
      bench.harness.tap(0x14);
      shown = waitUntil([&] { return isViewable(look, frame); }, 500ms);
    }
    if (!shown) {
      std::fprintf(stderr, "program-latency: the status window did not show:\n%s",
                   program.errorOutput().c_str());
      return 1;
    }
    // A Caps Lock that reached the server before the hook locked it: unlock it.
    XkbStateRec state{};
    if (XkbGetState(look, XkbUseCoreKbd, &state) == Success && (state.locked_mods & LockMask)) {
      const KeyCode caps = XKeysymToKeycode(bench.bare, XK_Caps_Lock);
      XTestFakeKeyEvent(bench.bare, caps, True, CurrentTime);
      XTestFakeKeyEvent(bench.bare, caps, False, CurrentTime);
      XSync(bench.bare, False);
    }
    // The word path draws the window after each key.
    for (int b = 0; b < blocks; ++b) {
      bench.bareHops(wordHop);
      for (int i = 0; i < kBlock; ++i) {
        bench.receiver.clear();
        for (int vk : {0x54, 0x59, 0x44, 0xC0, 0x20}) {  // か ん し ゛, the selection
          bench.harness.tap(vk);
          std::this_thread::sleep_for(kPace);
        }
        Clock::time_point t0 = Clock::now();
        bench.harness.tap('A');
        word.add(bench.arrival("漢字") - t0);
        std::this_thread::sleep_for(kPace);
      }
      wordBlocks.push_back(word.lastBlock(kBlock) / wordHop.lastBlock(kBlock));
    }
    // Back to the start table, the window hidden: keys pass through.
    bench.harness.tap(0x14);
    waitUntil([&] { return !isViewable(look, frame); }, 10s);
    XCloseDisplay(look);
    for (int b = 0; b < blocks; ++b) {
      bench.bareHops(keyHop);
      for (int i = 0; i < kBlock; ++i) {
        bench.receiver.clear();
        Clock::time_point t0 = Clock::now();
        bench.harness.tap('A');
        key.add(bench.arrival("a") - t0);
        std::this_thread::sleep_for(kPace);
      }
      keyBlocks.push_back(key.lastBlock(kBlock) / keyHop.lastBlock(kBlock));
    }
  }

  // The peer, in the same run, the program gone.
  for (int i = 0; i < 2 * blocks * 5; ++i) {
    bench.receiver.clear();
    Clock::time_point t0 = Clock::now();
    auto xdotool = start({"xdotool", "key", "b"});
    xkey.add(bench.arrival("b") - t0);
    xdotool->waitForExit(10s);
  }
  int lost = 0;
  for (int i = 0; i < 2 * blocks * 5; ++i) {
    bench.receiver.clear();
    Clock::time_point t0 = Clock::now();
    start({"xdotool", "type", "漢字"})->waitForExit(10s);
    // xdotool rebinds one keycode per character and may lose some: counted apart.
    if (bench.receiver.waitForText("漢字", 2s)) {
      xtype.add(bench.receiver.lastTextAt() - t0);
    } else {
      ++lost;
    }
  }

  std::printf("x11 program latency under Xvfb, harness key press to the receiver's text\n");
  std::printf("(blocks of %d keys through the program alternating with %d bare hops, medians)\n",
              kBlock, kBlock);
  keyHop.print("bare hop (core XTEST -> receiver), key blocks");
  key.print("pass-through key (guard -> program)", &keyHop, keyBlocks);
  wordHop.print("bare hop, word blocks");
  word.print("word kanji (choosing key -> text)", &wordHop, wordBlocks);
  xkey.print("xdotool key b", &keyHop);
  xtype.print("xdotool type (2 characters)", &wordHop);
  if (lost)
    std::printf("  xdotool type lost characters in %d of %d words\n", lost,
                lost + static_cast<int>(xtype.ms.size()));
  std::printf("  program / xdotool: key %.2fx, word %.2fx\n", key.median() / xkey.median(),
              word.median() / xtype.median());
  std::filesystem::remove_all(runtime);
  return 0;
}
