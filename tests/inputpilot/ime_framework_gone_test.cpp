// InputPilot when the framework or the display goes away or stops answering: every call
// returns, nothing brings back a framework the user quit, and nothing is left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <dirent.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "inputpilot/block_place.h"
#include "inputpilot/dbus_link.h"
#include "inputpilot/ibus_backend.h"
#include "inputpilot/inputpilot.h"
#include "inputpilot/shared_block.h"
#include "tests/inputpilot/framework_session.h"
#include "tests/support/process_census.h"

namespace InputPilot::Testing {
namespace {

// The block's file for the environment the test runs in.
std::string blockFile() {
  std::string error;
  return blockPath(error);
}

int openDescriptors() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir)) ++count;
    closedir(dir);
  }
  return count;
}

TEST(FrameworkGone, KilledFcitx5) {
  if (std::string missing = missingPackage("fcitx5"); !missing.empty())
    GTEST_SKIP() << "skipped: " << missing;
  FrameworkSession session("fcitx5");
  DBusLink bus;
  std::string error;
  ASSERT_TRUE(bus.openSession(error)) << error;

  int before = openDescriptors();
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(InstallInputPilot(session.appWindow()));
    SetCurrentWindowImeOn();
    SetCurrentWindowImeNative();
    ASSERT_TRUE(UninstallInputPilot());
  }
  EXPECT_EQ(openDescriptors(), before) << "install and uninstall leave no connection open";

  ASSERT_TRUE(InstallInputPilot(session.appWindow()));
  kill(session.frameworkProcess(), SIGKILL);
  ASSERT_TRUE(waitUntil([&] { return !bus.nameHasOwner("org.fcitx.Fcitx5"); }));
  EXPECT_TRUE(SetCurrentWindowImeOn());
  EXPECT_TRUE(SetCurrentWindowImeOff());
  EXPECT_TRUE(SetCurrentWindowImeAlphaNum());
  EXPECT_TRUE(SetCurrentWindowImeNative());
  EXPECT_TRUE(InputIme("\x82\xa9"));
  // The bus could start fcitx5 again for a call addressed to it; the user quit it.
  EXPECT_FALSE(waitUntil([&] { return bus.nameHasOwner("org.fcitx.Fcitx5"); }, 3s))
      << "a request started fcitx5";
  EXPECT_TRUE(UninstallInputPilot());
}

// ibus-daemon is its own bus: while it is stopped, a connection to it is accepted by the
// kernel and then never answered.
TEST(FrameworkGone, StalledIbus) {
  if (std::string missing = missingPackage("ibus"); !missing.empty())
    GTEST_SKIP() << "skipped: " << missing;
  FrameworkSession session("ibus");
  ASSERT_TRUE(waitUntil(
      [] {
        IbusBackend probe;
        std::string why;
        return probe.connect(why);
      },
      20s));
  kill(session.frameworkProcess(), SIGSTOP);
  auto install = std::async(std::launch::async, [&] { return InstallInputPilot(1); });
  // libdbus alone waits for the handshake without end; the framework gets about a second.
  bool returned = install.wait_for(10s) == std::future_status::ready;
  kill(session.frameworkProcess(), SIGCONT);
  EXPECT_TRUE(install.get());
  EXPECT_TRUE(returned) << "InstallInputPilot hung on a stopped ibus-daemon";
  EXPECT_TRUE(UninstallInputPilot());
}

// An "ibus restart" puts the daemon at a new address: the requests follow it there.
TEST(FrameworkGone, RestartedIbus) {
  if (std::string missing = missingPackage("ibus"); !missing.empty())
    GTEST_SKIP() << "skipped: " << missing;
  FrameworkSession session("ibus");
  auto reachable = [] {
    IbusBackend probe;
    std::string why;
    return probe.connect(why);
  };
  ASSERT_TRUE(waitUntil(reachable, 20s));
  ASSERT_TRUE(InstallInputPilot(session.appWindow()));
  session.restartIbus();
  ASSERT_TRUE(waitUntil(reachable, 20s));
  IbusBackend observer;
  std::string why;
  ASSERT_TRUE(observer.connect(why)) << why;
  ASSERT_FALSE(observer.isComposing());
  EXPECT_TRUE(waitUntil(
      [&] {
        SetCurrentWindowImeOn();
        return observer.isComposing();
      },
      10s))
      << "requests reach nothing after ibus-daemon restarted";
  EXPECT_TRUE(UninstallInputPilot());
}

// The desktop program's X error handler uninstalls InputPilot on its way out; the error may
// come from InputPilot's own connection in the middle of an export, or reach another thread
// while an export is under way. `how` is the probe's argument.
void loseDisplayWhileTyping(const char* how) {
  if (std::string missing = missingPackage("fcitx5"); !missing.empty())
    GTEST_SKIP() << "skipped: " << missing;
  FrameworkSession session("fcitx5");
  Tsumiki::Testing::LaunchOptions launch;
  launch.argv = {DISPLAY_LOSS_PROBE, how};
  launch.pipeStdout = true;
  launch.inheritOutput = true;
  Tsumiki::Testing::ChildProcess probe(launch);
  std::string buffer;
  const std::string line =
      Tsumiki::Testing::readLine(probe.stdoutFd(), buffer, 10s).value_or("(nothing)");
  const bool typing = line == "typing";
  EXPECT_EQ(line, "typing");

  if (typing) {
    std::this_thread::sleep_for(300ms);
    session.killDisplay();
  }
  const bool ended = probe.waitForExit(10s);
  EXPECT_TRUE(ended) << "the program hung in its X error handler";
  EXPECT_EQ(probe.exitCode(), std::optional<int>(3))
      << "wait status " << probe.status().value_or(-1);
  EXPECT_FALSE(std::filesystem::exists(blockFile())) << "the block outlived the program";
}

TEST(FrameworkGone, DisplayLostWhileTyping) { loseDisplayWhileTyping(""); }
TEST(FrameworkGone, DisplayLostOnAnotherThread) { loseDisplayWhileTyping("thread"); }

// libdbus, asked for the session bus while no address is set, has dbus-launch start one for
// the display, which stays after the program and the display have gone. Whatever the probe
// starts inherits a mark put in its environment, so that buses other tests left for a display
// of the same number are not taken for its own. (The whole program is tested so in
// tests/app/program_test.cpp.)
TEST(FrameworkGone, NoSessionBus) {
  if (std::string missing = missingPackage("fcitx5"); !missing.empty())
    GTEST_SKIP() << "skipped: " << missing;
  FrameworkSession session("fcitx5");
  // A process of its own: libdbus keeps the first session address it found. Asked about
  // while the probe's process is still held, before its group is ended.
  Tsumiki::Testing::LaunchOptions launch;
  launch.argv = {INSTALL_PROBE, "exit"};
  launch.inheritOutput = true;
  launch.environment.erase(std::remove_if(launch.environment.begin(), launch.environment.end(),
                                          [](const std::string& v) {
                                            return v.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) == 0;
                                          }),
                           launch.environment.end());
  const std::string mark =
      "TSUMIKI_TEST_RUN=" + std::to_string(getpid()) + "-" +
      std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  Tsumiki::Testing::setVariable(launch.environment, mark);
  Tsumiki::Testing::ChildProcess probe(launch);
  EXPECT_TRUE(probe.waitForExit(30s)) << "the probe did not end";
  EXPECT_EQ(probe.exitCode(), std::optional<int>(0))
      << "wait status " << probe.status().value_or(-1);
  const std::string left = Tsumiki::Testing::endProcessesLeftCarrying(mark);
  EXPECT_EQ(left, "") << "left running after the program:" << left;
}

}  // namespace
}  // namespace InputPilot::Testing
