// InputPilot when the framework goes away or stops answering: every request still returns,
// and nothing it does brings a framework the user quit back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <dirent.h>

#include <future>
#include <memory>
#include <string>

#include "inputpilot/dbus_link.h"
#include "inputpilot/ibus_backend.h"
#include "inputpilot/inputpilot.h"
#include "tests/inputpilot/framework_session.h"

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
  ::testing::internal::CaptureStderr();
  auto install = std::async(std::launch::async, [&] { return InstallInputPilot(1); });
  // libdbus waits 25 s by default; the framework is given about a second per call.
  bool returned = install.wait_for(10s) == std::future_status::ready;
  kill(session.frameworkProcess(), SIGCONT);
  EXPECT_TRUE(install.get());
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(returned) << "InstallInputPilot hung on a stopped ibus-daemon";
  EXPECT_NE(errors.find("IME control unavailable"), std::string::npos) << errors;
  EXPECT_TRUE(UninstallInputPilot());
}

}  // namespace
}  // namespace InputPilot::Testing
