// InputPilot when the framework goes away or stops answering: every request still returns,
// and nothing it does brings a framework the user quit back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <dirent.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "inputpilot/dbus_link.h"
#include "inputpilot/ibus_backend.h"
#include "inputpilot/inputpilot.h"
#include "inputpilot/shared_block.h"
#include "tests/inputpilot/framework_session.h"

extern char** environ;

namespace InputPilot::Testing {
namespace {

int openDescriptors() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir)) ++count;
    closedir(dir);
  }
  return count;
}

TEST(FrameworkGone, Fcitx5) {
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
  // libdbus waits 25 s by default; the framework is given about a second per call.
  bool returned = install.wait_for(10s) == std::future_status::ready;
  kill(session.frameworkProcess(), SIGCONT);
  EXPECT_TRUE(install.get());
  EXPECT_TRUE(returned) << "InstallInputPilot hung on a stopped ibus-daemon";
  EXPECT_TRUE(UninstallInputPilot());
}

// The desktop program's X error handler uninstalls InputPilot on its way out; the error may
// come from InputPilot's own connection, in the middle of an export.
TEST(FrameworkGone, DisplayLostWhileTyping) {
  if (std::string missing = missingPackage("fcitx5"); !missing.empty())
    GTEST_SKIP() << "skipped: " << missing;
  FrameworkSession session("fcitx5");
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  char* argv[] = {const_cast<char*>(DISPLAY_LOSS_PROBE), nullptr};
  pid_t probe = 0;
  ASSERT_EQ(posix_spawn(&probe, argv[0], &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  char line[16] = {};
  pollfd ready{out[0], POLLIN, 0};
  bool typing = poll(&ready, 1, 10000) == 1 && read(out[0], line, sizeof line - 1) > 0;
  close(out[0]);
  EXPECT_STREQ(line, "typing\n");

  if (typing) {
    std::this_thread::sleep_for(300ms);
    kill(session.displayProcess(), SIGKILL);
  }
  int status = 0;
  bool ended = waitUntil([&] { return waitpid(probe, &status, WNOHANG) == probe; }, 10s);
  if (!ended) {
    kill(probe, SIGKILL);
    waitpid(probe, &status, 0);
  }
  EXPECT_TRUE(ended) << "the program hung in its X error handler";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "status " << status;
  EXPECT_FALSE(std::filesystem::exists("/dev/shm" + blockName(geteuid())))
      << "the block outlived the program";
}

}  // namespace
}  // namespace InputPilot::Testing
