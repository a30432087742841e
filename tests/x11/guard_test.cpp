// The program that holds Keywarden killed, crashed, disconnected, stopped or stalled: no key it
// pressed stays down, the keyboards work again, keys it took and never handled reach the
// application in the order typed, and none is handled twice when it wakes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/process_census.h"
#include "tests/support/x11_testing.h"
#include "tests/x11/hook_program.h"

namespace Tsumiki::Testing {
namespace {

constexpr int kShift = 0x10;

class Guard : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<XvfbServer>();
    server->exportDisplay();
    receiver = std::make_unique<ReceiverClient>(server->displayName());
    receiver->focus();
    harness = std::make_unique<HarnessKeyboard>(server->displayName());
    display = XOpenDisplay(server->displayName().c_str());
    ASSERT_NE(display, nullptr);
    program = std::make_unique<HookProgram>(keyChannel());
    ASSERT_TRUE(program->installed()) << "the hook program could not install Keywarden";
    // The program handles the keys it is given by passing them on.
    harness->tap('A');
    ASSERT_EQ(program->line(), "41 0");
    ASSERT_EQ(program->line(), "41 1");
    ASSERT_TRUE(receiver->waitForText("a"));
    receiver->clear();
  }
  // Whether the program takes its key messages through the key channel, not the X server.
  virtual bool keyChannel() const { return false; }

  void TearDown() override {
    program.reset();
    if (display) XCloseDisplay(display);
    harness.reset();
    receiver.reset();
    server.reset();
  }

  bool downOnServer(int vk) {
    char keys[32];
    XQueryKeymap(display, keys);
    unsigned code = harness->keycodeOf(vk);
    return keys[code / 8] & (1 << (code % 8));
  }
  void holdThroughProgram(int vk) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%x", vk);
    program->command("press 0x" + std::string(hex));
    ASSERT_EQ(program->line(), "press " + std::string(hex));
    ASSERT_TRUE(downOnServer(vk));
  }
  void type(const std::string& letters) {
    for (char letter : letters) {
      harness->tap(std::toupper(static_cast<unsigned char>(letter)));
      std::this_thread::sleep_for(30ms);  // as a person types
    }
  }
  // Taps Q until the program reports it: it holds the keyboards again. Returns every line it
  // printed meanwhile.
  std::vector<std::string> untilTakenAgain() {
    std::vector<std::string> lines;
    bool taken = waitUntil(
        [&] {
          harness->tap('Q');
          for (std::string line = program->line(100ms); !line.empty();
               line = program->line(100ms)) {
            lines.push_back(line);
            if (line == "51 0") return true;
          }
          return false;
        },
        10s);
    EXPECT_TRUE(taken) << "the program never got the keyboards back";
    return lines;
  }

  std::unique_ptr<XvfbServer> server;
  std::unique_ptr<ReceiverClient> receiver;
  std::unique_ptr<HarnessKeyboard> harness;
  std::unique_ptr<HookProgram> program;
  Display* display = nullptr;
};

struct Ending {
  const char* name;
  int signal;  // 0: its display connection is killed, as xkill does
  bool keyChannel = false;
};

class GuardOnEnd : public Guard, public ::testing::WithParamInterface<Ending> {
  bool keyChannel() const override { return GetParam().keyChannel; }
};

TEST_P(GuardOnEnd, NoKeyTheProgramPressedStaysDownAndTheKeyboardsWork) {
  holdThroughProgram(kShift);
  holdThroughProgram('K');
  ASSERT_TRUE(waitUntil([&] { return receiver->keyHeld(harness->keycodeOf('K')); }));
  if (GetParam().signal) {
    program->end(GetParam().signal);
  } else {
    XKillClient(display, program->hookWindow());
    XSync(display, False);
  }
  EXPECT_TRUE(waitUntil([&] { return !downOnServer(kShift) && !downOnServer('K'); }))
      << "keys of the program stay down on the server";
  EXPECT_TRUE(waitUntil([&] { return !receiver->keyHeld(harness->keycodeOf('K')); }))
      << "the application never saw K come up";
  receiver->clear();
  harness->tap('B');
  EXPECT_TRUE(receiver->waitForText("b"))
      << "the keyboard is still taken, or Shift still down: \"" << receiver->text() << "\"";
}

INSTANTIATE_TEST_SUITE_P(Endings, GuardOnEnd,
                         ::testing::Values(Ending{"kill9", SIGKILL}, Ending{"crash", SIGSEGV},
                                           Ending{"xkill", 0},
                                           Ending{"kill9KeyChannel", SIGKILL, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Stopped with SIGSTOP, or its main thread busy for seconds: the keys typed meanwhile reach
// the application in order, the Shift it holds comes up, and once it runs again it handles
// none of them, and takes the keyboards back.
struct Stall {
  const char* name;
  bool stop;  // SIGSTOP, else a main thread that does not answer for 6 s
  bool keyChannel = false;
};

class GuardOnStall : public Guard, public ::testing::WithParamInterface<Stall> {
  bool keyChannel() const override { return GetParam().keyChannel; }
};

TEST_P(GuardOnStall, KeysTypedMeanwhileArriveOnceInOrder) {
  holdThroughProgram(kShift);
  if (GetParam().stop) {
    program->signal(SIGSTOP);
  } else {
    program->command("stall 6000");
    ASSERT_EQ(program->line(), "stalling");
  }
  type("bcvnmbcv");
  EXPECT_TRUE(receiver->waitForText("bcvnmbcv", 8s)) << "got \"" << receiver->text() << "\"";
  EXPECT_FALSE(downOnServer(kShift)) << "the program's Shift stayed down";
  if (GetParam().stop) {
    program->signal(SIGCONT);
  } else {
    ASSERT_EQ(program->line(10s), "awake");
  }
  std::vector<std::string> lines = untilTakenAgain();
  for (const std::string& line : lines)
    EXPECT_EQ(line.substr(0, 3), "51 ") << "a key given back was handled when it woke";
  std::string text = receiver->text();
  EXPECT_EQ(text.substr(0, 8), "bcvnmbcv");
  EXPECT_EQ(text.find_first_not_of("q", 8), std::string::npos) << "typed twice: \"" << text << "\"";
}

INSTANTIATE_TEST_SUITE_P(Stalls, GuardOnStall,
                         ::testing::Values(Stall{"stopped", true}, Stall{"busy", false},
                                           Stall{"stoppedKeyChannel", true, true},
                                           Stall{"busyKeyChannel", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A key physically held while the program stalls goes to the application with the rest, and
// comes up there when it is let go, not before and not never.
TEST_F(Guard, KeyHeldAcrossTheGiveBackComesUpWhenLetGo) {
  program->command("stall 4000");
  ASSERT_EQ(program->line(), "stalling");
  harness->press(kShift);
  harness->tap('B');
  EXPECT_TRUE(receiver->waitForText("B", 8s)) << "got \"" << receiver->text() << "\"";
  EXPECT_TRUE(downOnServer(kShift)) << "typed again, Shift is held as the person holds it";
  harness->release(kShift);
  EXPECT_TRUE(waitUntil([&] { return !downOnServer(kShift); })) << "Shift stayed down";
  EXPECT_TRUE(waitUntil([&] { return !receiver->keyHeld(harness->keycodeOf(kShift)); }));
  ASSERT_EQ(program->line(10s), "awake");
  for (const std::string& line : untilTakenAgain())
    EXPECT_EQ(line.substr(0, 3), "51 ") << "a key given back was handled when it woke";
}

// Program and guard killed together (a session's end, kill -9 to both): nobody is left to
// release the Shift the program held, so the next start does.
TEST_F(Guard, KeysLeftDownByARunWhoseGuardDiedTooAreReleasedAtTheNextStart) {
  holdThroughProgram(kShift);
  // The guard alone killed: its replacement leaves the living program's Shift alone.
  pid_t guard = keyboardGuardOf(program->pid());
  ASSERT_GT(guard, 0);
  kill(guard, SIGKILL);
  ASSERT_TRUE(waitUntil([&] {
    pid_t next = keyboardGuardOf(program->pid());
    return next > 0 && next != guard;
  }));
  // Its process is there before it holds the keyboards (it may wait for the dead one's grabs
  // to go): a key typed before then goes straight to the application.
  ASSERT_TRUE(waitUntil([&] {
    program->command("guarded");
    return program->line() == "guarded";
  })) << "no replacement holds the keyboards";
  harness->tap('B');
  ASSERT_EQ(program->line(), "42 0") << "the replacement does not hold the keyboards";
  EXPECT_TRUE(downOnServer(kShift)) << "the replacement released what the program holds";
  ASSERT_TRUE(receiver->waitForText("B"));
  receiver->clear();

  guard = keyboardGuardOf(program->pid());
  kill(guard, SIGKILL);
  program->end(SIGKILL);
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(downOnServer(kShift)) << "nothing was left down: the fault is not reproduced";
  program = std::make_unique<HookProgram>();
  ASSERT_TRUE(program->installed());
  EXPECT_TRUE(waitUntil([&] { return !downOnServer(kShift); })) << "Shift stays down";
  harness->tap('B');
  ASSERT_EQ(program->line(), "42 0");
  EXPECT_TRUE(receiver->waitForText("b")) << "got \"" << receiver->text() << "\"";
}

// The guard itself stopped (SIGSTOP) or held by a debugger: the keyboard must not stay dead.
// A stopped guard is continued, so the keys typed meanwhile still come, through the program;
// one that does not answer is replaced, and keys typed after that reach the program.
struct GuardFault {
  const char* name;
  bool debugger;  // held in a tracing stop, which no SIGCONT ends; else SIGSTOP
};

class GuardOnFault : public Guard, public ::testing::WithParamInterface<GuardFault> {};

TEST_P(GuardOnFault, KeysStillGoThroughTheProgram) {
  pid_t guard = keyboardGuardOf(program->pid());
  ASSERT_GT(guard, 0);
  // Whatever the outcome, no guard is left stopped or traced behind the test.
  struct Tracer {
    explicit Tracer(pid_t traced) : guard(traced) {}
    pid_t guard;
    std::atomic<bool> ended{false};
    std::thread thread;
    ~Tracer() {
      if (!thread.joinable()) return;
      if (!ended) kill(guard, SIGKILL);  // not reaped yet: the process id is still its own
      thread.join();
    }
  } tracer(guard);
  if (GetParam().debugger) {
    if (ptrace(PTRACE_SEIZE, guard, nullptr, nullptr) != 0)
      GTEST_SKIP() << "cannot trace the guard here: " << std::strerror(errno);
    ASSERT_EQ(ptrace(PTRACE_INTERRUPT, guard, nullptr, nullptr), 0);
    // The tracer sees the guard's end first; only then may the program reap it.
    tracer.thread = std::thread([&tracer] {
      for (int status = 0; waitpid(tracer.guard, &status, __WALL) == tracer.guard;) {
        if (WIFEXITED(status) || WIFSIGNALED(status)) break;
      }
      tracer.ended = true;
    });
  } else {
    ASSERT_EQ(kill(guard, SIGSTOP), 0);
  }
  if (GetParam().debugger) {
    // Keys typed while it is held are in its connection and go with it: type until they come.
    bool through = waitUntil(
        [&] {
          harness->tap('B');
          return waitUntil([&] { return !receiver->text().empty(); }, 100ms);
        },
        10s);
    ASSERT_TRUE(through) << "the keyboard stayed dead while the guard did not answer";
    EXPECT_NE(keyboardGuardOf(program->pid()), guard) << "the guard was not replaced";
  } else {
    type("bcvnm");
    bool arrived = receiver->waitForText("bcvnm", 10s);
    kill(guard, SIGCONT);  // left stopped, it would outlive the test
    ASSERT_TRUE(arrived) << "got \"" << receiver->text() << "\"";
  }
  untilTakenAgain();  // the program holds the keyboards (again)
}

INSTANTIATE_TEST_SUITE_P(Faults, GuardOnFault,
                         ::testing::Values(GuardFault{"stopped", false},
                                           GuardFault{"debugger", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Tsumiki::Testing
