// Repeats the faults the keyboard guard is for, N rounds each, under one private Xvfb, and
// prints how often something was left behind:
//   kill -9 while the program holds Shift;
//   kill -9 at a random moment while a person types and the program passes keys on (holding
//     Shift now and then);
//   SIGSTOP, or a main thread busy for 3 s, while the program holds Shift and a person goes on
//     typing; then it runs again.
// "left down": a key still down on the server 2 s after the kill (or once the typed keys are
// in, when stalled); "left grabbed": a keyboard still grabbed then (when stalled: the typed
// keys were not all in the application 2.5 s after the first). Prints figures only.
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/process_census.h"
#include "tests/support/x11_testing.h"
#include "tests/x11/hook_program.h"

using namespace Tsumiki::Testing;
using Clock = std::chrono::steady_clock;

namespace {

struct Counts {
  int rounds = 0, unseen = 0, leftDown = 0, leftGrabbed = 0, lost = 0, twice = 0;
  std::vector<double> ms;  // stalls: from the first key typed until all are in
  const char* msWhat = "typed keys all in";
  void print(const char* what) {
    std::sort(ms.begin(), ms.end());
    std::printf("  %-28s rounds %3d  keys left down %3d  keyboards left grabbed %3d", what, rounds,
                leftDown, leftGrabbed);
    if (!ms.empty()) std::printf("  lost/reordered %3d  typed twice %3d", lost, twice);
    if (!ms.empty())
      std::printf("  %s: median %.0f ms, max %.0f ms", msWhat, ms[ms.size() / 2], ms.back());
    if (unseen) std::printf("  (%d rounds where the held Shift or the grab was not seen)", unseen);
    std::printf("\n");
  }
};

class Desk {
 public:
  Desk() : receiver(server.displayName()), harness(server.displayName()) {
    server.exportDisplay();
    receiver.focus();
    harness.followCoreFocus();
    display = XOpenDisplay(server.displayName().c_str());
  }
  ~Desk() { XCloseDisplay(display); }

  std::vector<int> keysDown() {
    char keys[32];
    XQueryKeymap(display, keys);
    std::vector<int> down;
    for (int code = 8; code < 256; ++code)
      if (keys[code / 8] & (1 << (code % 8))) down.push_back(code);
    return down;
  }
  // Keyboards someone holds a grab on: our own grab attempt says so.
  int grabbedKeyboards() {
    int count = 0, grabbed = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XIEventMask mask{0, sizeof bits, bits};
    for (int i = 0; i < count; ++i) {
      // The core XTEST keyboard is the tool's own, never grabbed; a grabbed keyboard shows as
      // floating (detached from its master).
      bool keyboard = devices[i].use == XISlaveKeyboard ||
                      (devices[i].use == XIFloatingSlave &&
                       std::string(devices[i].name).find("keyboard") != std::string::npos);
      if (!keyboard || std::string(devices[i].name) == "Virtual core XTEST keyboard") continue;
      mask.deviceid = devices[i].deviceid;
      Status status =
          XIGrabDevice(display, devices[i].deviceid, DefaultRootWindow(display), CurrentTime, None,
                       XIGrabModeAsync, XIGrabModeAsync, False, &mask);
      if (status == AlreadyGrabbed) ++grabbed;
      if (status == GrabSuccess) XIUngrabDevice(display, devices[i].deviceid, CurrentTime);
    }
    XIFreeDeviceInfo(devices);
    XSync(display, False);
    return grabbed;
  }
  // After a round: whatever it left is put right, so rounds count on their own. Keys still on
  // their way (a program's passed-on Q) are let in first.
  void reset() {
    waitUntil([&] { return Clock::now() - receiver.lastTextAt() > std::chrono::milliseconds(150); },
              std::chrono::seconds(2));
    for (int code : keysDown()) XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
    receiver.clear();
  }
  // Waits until no key is down and no keyboard grabbed, at most `patience`; records the end
  // state into `counts`.
  void settle(Counts& counts, std::chrono::milliseconds patience) {
    waitUntil([&] { return keysDown().empty() && grabbedKeyboards() == 0; }, patience);
    counts.leftDown += !keysDown().empty();
    counts.leftGrabbed += grabbedKeyboards() > 0;
  }
  void holdShift(HookProgram& program) {
    program.command("press 0x10");
    program.line();
  }

  XvfbServer server;
  ReceiverClient receiver;
  HarnessKeyboard harness;
  Display* display = nullptr;
};

void killHoldingShift(Desk& desk, Counts& counts) {
  HookProgram program;
  if (!program.installed()) return;
  desk.holdShift(program);
  // The measures must see what they count: the grab and Shift while the program lives.
  if (desk.grabbedKeyboards() == 0 || desk.keysDown().empty()) {
    ++counts.unseen;
    std::fprintf(stderr, "shift round %d: grabbed %d, keys down %zu\n", counts.rounds,
                 desk.grabbedKeyboards(), desk.keysDown().size());
  }
  program.end(SIGKILL);
  ++counts.rounds;
  desk.settle(counts, std::chrono::seconds(2));
}

void killWhileTyping(Desk& desk, Counts& counts, std::mt19937& random) {
  HookProgram program;
  if (!program.installed()) return;
  if (random() % 2) desk.holdShift(program);
  const std::string letters = "ASDFGHJKLQWERTYUIOP";
  int killAt = static_cast<int>(random() % 30);
  for (int i = 0; i < 40; ++i) {
    int vk = letters[random() % letters.size()];
    desk.harness.press(vk);
    if (i == killAt) program.signal(SIGKILL);  // between a press and its release
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 15));
    desk.harness.release(vk);
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 15));
  }
  program.end(SIGKILL);
  ++counts.rounds;
  desk.settle(counts, std::chrono::seconds(2));
}

// Stopped (SIGSTOP) or busy (its main thread answers nothing for 3 s) while a person types
// eight letters and the program holds Shift. Late: the letters not all in the application
// 2.5 s after the first (the guard waits 2 s for an answer).
void stallWhileTyping(Desk& desk, Counts& counts, bool busy) {
  HookProgram program;
  if (!program.installed()) return;
  desk.holdShift(program);
  if (busy) {
    program.command("stall 3000");
    if (program.line() != "stalling") return;
  } else {
    program.signal(SIGSTOP);
  }
  auto started = Clock::now();
  const std::string typed = "bcvnmbcv";
  for (char letter : typed) {
    desk.harness.tap(std::toupper(letter));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  ++counts.rounds;
  bool arrived = desk.receiver.waitForText(
      typed, std::chrono::milliseconds(2500) -
                 std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started));
  counts.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
  if (!arrived) {
    counts.leftGrabbed += 1;
    bool late = desk.receiver.waitForText(typed, std::chrono::seconds(3));
    counts.lost += late ? 0 : 1;
    std::fprintf(stderr, "%s round %d: \"%s\" %s\n", busy ? "busy" : "stopped", counts.rounds,
                 desk.receiver.text().c_str(), late ? "came late" : "");
  }
  counts.leftDown += !desk.keysDown().empty();
  if (busy) {
    program.line(std::chrono::seconds(5));  // "awake"
  } else {
    program.signal(SIGCONT);
  }
  // Back: tap Q until the program handles it; nothing given back may be handled meanwhile.
  bool twice = false;
  bool back = waitUntil(
      [&] {
        desk.harness.tap('Q');
        for (std::string line = program.line(std::chrono::milliseconds(100)); !line.empty();
             line = program.line(std::chrono::milliseconds(100))) {
          if (line == "51 0") return true;
          twice = twice || line.rfind("51 ", 0) != 0;
        }
        return false;
      },
      std::chrono::seconds(10));
  std::string text = desk.receiver.text();
  twice = twice || !back || text.compare(0, typed.size(), typed) != 0 ||
          text.find_first_not_of('q', typed.size()) != std::string::npos;
  if (twice)
    std::fprintf(stderr, "%s round %d: typed twice or not taken back: \"%s\"\n",
                 busy ? "busy" : "stopped", counts.rounds, text.c_str());
  counts.twice += twice;
}

// The guard stopped or held while a person types a letter every 30 ms: "ms" is from the fault
// to the first letter typed after it that the application gets through the program (stopped:
// every letter comes; held: the letters typed into the held guard go with it). "lost": letters
// typed after the fault that never came (stopped only).
void guardFault(Desk& desk, Counts& counts, bool held) {
  HookProgram program;
  if (!program.installed()) return;
  pid_t guard = keyboardGuardOf(program.pid());
  if (guard <= 0) return;
  std::thread tracer;
  auto started = Clock::now();
  if (held) {
    if (ptrace(PTRACE_SEIZE, guard, nullptr, nullptr) != 0 ||
        ptrace(PTRACE_INTERRUPT, guard, nullptr, nullptr) != 0) {
      ++counts.unseen;
      return;
    }
    tracer = std::thread([guard] {
      for (int status = 0; waitpid(guard, &status, __WALL) == guard;)
        if (WIFEXITED(status) || WIFSIGNALED(status)) return;
    });
  } else {
    kill(guard, SIGSTOP);
  }
  ++counts.rounds;
  std::string typed;
  bool through = false;
  while (Clock::now() - started < std::chrono::seconds(8)) {
    desk.harness.tap('B');
    typed += 'b';
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Passed on by the program: it printed the key.
    for (std::string line = program.line(std::chrono::milliseconds(10)); !line.empty();
         line = program.line(std::chrono::milliseconds(10)))
      through = through || line == "42 0";
    if (through) break;
  }
  counts.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
  if (!through) ++counts.leftGrabbed;
  if (!held && !desk.receiver.waitForText(typed, std::chrono::seconds(3))) ++counts.lost;
  if (held && keyboardGuardOf(program.pid()) == guard) kill(guard, SIGKILL);  // not replaced
  program.end(SIGKILL);
  if (tracer.joinable()) tracer.join();
  desk.settle(counts, std::chrono::seconds(2));
}

// Program and guard killed together while the program holds Shift; then the program starts
// again. "left down": a key still down 2 s after the new start.
void killBothHoldingShift(Desk& desk, Counts& counts) {
  {
    HookProgram program;
    if (!program.installed()) return;
    desk.holdShift(program);
    pid_t guard = keyboardGuardOf(program.pid());
    if (guard <= 0 || desk.keysDown().empty()) {
      ++counts.unseen;
      return;
    }
    kill(guard, SIGKILL);
    program.end(SIGKILL);
  }
  ++counts.rounds;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  if (desk.keysDown().empty()) ++counts.unseen;  // the fault did not happen this round
  HookProgram again;
  waitUntil([&] { return desk.keysDown().empty(); }, std::chrono::seconds(2));
  counts.leftDown += !desk.keysDown().empty();
  // Its guard looks for keys to release for a moment after the program's end: the next round
  // waits for it to be gone.
  const pid_t guard = keyboardGuardOf(again.pid());
  again.end(SIGKILL);
  waitUntil(
      [&] {
        std::ifstream stat("/proc/" + std::to_string(guard) + "/stat");
        std::string pid, name, state;
        return !(stat >> pid >> name >> state) || state == "Z";
      },
      std::chrono::seconds(3));
  desk.settle(counts, std::chrono::seconds(2));
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 100;
  // A second argument picks one experiment: shift, typing, stop, busy, guardstop, guardheld or
  // both.
  std::string only = argc > 2 ? argv[2] : "";
  auto runs = [&](const char* name) { return only.empty() || only == name; };
  Desk desk;
  std::mt19937 random(20261220);
  Counts shift, typing, stop, busy, guardStop, guardHeld, both;
  guardStop.msWhat = guardHeld.msWhat = "keys through the program again";
  for (int i = 0; i < rounds; ++i) {
    if (runs("shift")) killHoldingShift(desk, shift);
    desk.reset();
    if (runs("typing")) killWhileTyping(desk, typing, random);
    desk.reset();
    if (runs("stop")) stallWhileTyping(desk, stop, false);
    desk.reset();
    if (runs("busy")) stallWhileTyping(desk, busy, true);
    desk.reset();
    if (runs("guardstop")) guardFault(desk, guardStop, false);
    desk.reset();
    if (runs("guardheld")) guardFault(desk, guardHeld, true);
    desk.reset();
    if (runs("both")) killBothHoldingShift(desk, both);
    desk.reset();
  }
  std::printf("keyboard guard under faults, %d rounds each (Xvfb %s):\n", rounds,
              desk.server.displayName().c_str());
  if (runs("shift")) shift.print("kill -9 holding Shift");
  if (runs("typing")) typing.print("kill -9 while typing");
  if (runs("stop")) stop.print("SIGSTOP while typing");
  if (runs("busy")) busy.print("busy 3 s while typing");
  if (runs("guardstop")) guardStop.print("guard SIGSTOP while typing");
  if (runs("guardheld")) guardHeld.print("guard held while typing");
  if (runs("both")) both.print("both killed, Shift held");
  return 0;
}
