// The shared block through the exports: where it lives, its layout, and who may install.
// Run without a display or a bus, so the backend is "none".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <string>

#include "inputpilot/block_place.h"
#include "inputpilot/inputpilot.h"
#include "inputpilot/shared_block.h"

namespace InputPilot {
namespace {

// The block's bytes as another process sees them; empty when it does not exist.
std::string blockBytes(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return "";
  std::array<char, 128> bytes{};
  std::size_t size = std::fread(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return std::string(bytes.data(), size);
}

std::uint32_t field(const std::string& bytes, int offset) {
  auto b = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
  return b(offset) | b(offset + 1) << 8 | b(offset + 2) << 16 | b(offset + 3) << 24;
}

// Runs the second-copy program and returns what it printed (its install result).
std::string probe(const char* how) {
  std::string command = std::string(INSTALL_PROBE) + " " + how;
  FILE* out = popen(command.c_str(), "r");
  if (!out) return "popen failed";
  char line[16] = {};
  if (!std::fgets(line, sizeof line, out)) line[0] = 0;
  pclose(out);
  return std::string(line, std::strlen(line) - (line[0] ? 1 : 0));
}

class SharedBlockTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // No framework and no display: the block is all there is to see.
    unsetenv("DISPLAY");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("IBUS_ADDRESS");
  }
  void SetUp() override {
    char pattern[] = "/tmp/inputpilot-block-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    runtime = dir + "/run";
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("HOME", dir.c_str(), 1);
    unsetenv("XDG_CACHE_HOME");
    path = runtime + "/" + kSharedName;
  }
  void TearDown() override {
    UninstallInputPilot();
    std::system(("rm -rf " + dir).c_str());
  }
  std::string dir, runtime, path;
};

TEST_F(SharedBlockTest, InstallWritesAPrivateBlockAndUninstallRemovesIt) {
  setenv("DISPLAY", ":4242", 1);  // no server there: no atoms, but the name is kept
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(InstallInputPilot(0x2a00017));
  std::string errors = ::testing::internal::GetCapturedStderr();
  unsetenv("DISPLAY");
  EXPECT_NE(errors.find("InputPilot: IME control unavailable: no input method framework"),
            std::string::npos)
      << errors;

  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0) << "the block is in XDG_RUNTIME_DIR";
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_uid, geteuid());
  std::string bytes = blockBytes(path);
  ASSERT_EQ(bytes.size(), 64u);
  EXPECT_EQ(field(bytes, 0), 1u) << "installed, with zero padding";
  EXPECT_EQ(field(bytes, 4), 0x2a00017u) << "owner window";
  EXPECT_EQ(field(bytes, 8), static_cast<std::uint32_t>(getpid())) << "hook: the installer";
  EXPECT_EQ(field(bytes, 12), 0u) << "no display, no status message atom";
  EXPECT_EQ(field(bytes, 16), 0u) << "no display, no input message atom";
  EXPECT_STREQ(bytes.c_str() + 20, ":4242");

  RunningCopy running;
  ASSERT_TRUE(findRunningCopy(running));
  EXPECT_EQ(running.pid, getpid());
  EXPECT_EQ(running.display, ":4242");

  EXPECT_FALSE(InstallInputPilot(5)) << "a second install in the same process";
  EXPECT_EQ(blockBytes(path), bytes) << "a refused install changes nothing";
  // Requests without a framework have no effect and still report success.
  EXPECT_TRUE(SetCurrentWindowImeOn());
  EXPECT_TRUE(SetCurrentWindowImeNative());
  EXPECT_TRUE(InputIme("\x82\xa9"));

  EXPECT_TRUE(UninstallInputPilot());
  EXPECT_EQ(blockBytes(path), "") << "removed at uninstall";
  EXPECT_FALSE(findRunningCopy(running));
  EXPECT_TRUE(UninstallInputPilot()) << "uninstall when nothing is installed";
  EXPECT_TRUE(InstallInputPilot(1)) << "installable again";
}

TEST_F(SharedBlockTest, AnotherProcessCannotInstallWhileTheOwnerLives) {
  ASSERT_TRUE(InstallInputPilot(1));
  EXPECT_EQ(probe("uninstall"), "0");
  EXPECT_EQ(field(blockBytes(path), 8), static_cast<std::uint32_t>(getpid()))
      << "the refused copy's uninstall leaves the owner's block alone";
  ASSERT_TRUE(UninstallInputPilot());
  EXPECT_EQ(probe("uninstall"), "1");
  EXPECT_EQ(blockBytes(path), "");
}

TEST_F(SharedBlockTest, OwnerEndingWithoutUninstallLeavesNothingOrAStaleBlock) {
  EXPECT_EQ(probe("exit"), "1");
  EXPECT_EQ(blockBytes(path), "") << "removed by the exit handler";

  EXPECT_EQ(probe("crash"), "1");
  std::string stale = blockBytes(path);
  ASSERT_EQ(stale.size(), 64u);
  EXPECT_EQ(stale[0], 1) << "a crashed owner leaves installed set";
  RunningCopy running;
  EXPECT_FALSE(findRunningCopy(running)) << "a stale block names no running copy";
  EXPECT_TRUE(InstallInputPilot(3)) << "nobody holds it any more: taken over";
  EXPECT_EQ(field(blockBytes(path), 8), static_cast<std::uint32_t>(getpid()));
}

// What someone else may have put at the block's name first: none of it is used or changed.
TEST_F(SharedBlockTest, PlantedBlockIsNotUsed) {
  std::string elsewhere = dir + "/elsewhere";
  int fd = open(elsewhere.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  close(fd);
  const struct {
    const char* what;
    std::function<void()> plant;
  } cases[] = {
      {"readable by others",
       [&] {
         close(open(path.c_str(), O_CREAT | O_WRONLY, 0600));
         chmod(path.c_str(), 0644);
       }},
      {"a symbolic link", [&] { ASSERT_EQ(symlink(elsewhere.c_str(), path.c_str()), 0); }},
      {"a directory", [&] { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); }},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
  };
  for (const auto& planted : cases) {
    SCOPED_TRACE(planted.what);
    planted.plant();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(InstallInputPilot(1));
    std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("InputPilot: "), std::string::npos) << errors;
    EXPECT_NE(errors.find(path), std::string::npos) << "the line names the file: " << errors;
    // Asking who holds it, as a refused start does, must not wait for a writer of a FIFO.
    std::string refused;
    std::future<bool> found = std::async(std::launch::async, [&refused] {
      RunningCopy copy;
      return findRunningCopy(copy, &refused);
    });
    if (found.wait_for(std::chrono::seconds(3)) == std::future_status::timeout) {
      ADD_FAILURE() << "findRunningCopy waits on what is at the block's name";
      close(open(path.c_str(), O_WRONLY | O_NONBLOCK));  // lets it go
    }
    EXPECT_FALSE(found.get());
    if (std::string(planted.what) != "a symbolic link") {  // not opened at all
      EXPECT_EQ(refused.find("the shared block " + path + " is not "), 0u) << refused;
    }
    std::system(("rm -rf " + path).c_str());
  }
  struct stat info {};
  ASSERT_EQ(stat(elsewhere.c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 0) << "the link's target was written";
}

// Without a private runtime directory the block goes to the user's cache directory, which
// nobody else can write to either.
TEST_F(SharedBlockTest, FallsBackToThePrivateCacheDirectory) {
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  std::string cached = dir + "/.cache/tsumikifude/" + kSharedName + "." + host;
  const struct {
    const char* what;
    std::function<void()> spoil;
  } cases[] = {
      {"unset", [] { unsetenv("XDG_RUNTIME_DIR"); }},
      {"relative", [] { setenv("XDG_RUNTIME_DIR", "run", 1); }},
      {"writable by others", [&] { chmod(runtime.c_str(), 01777); }},
  };
  for (const auto& runtimeDir : cases) {
    SCOPED_TRACE(runtimeDir.what);
    runtimeDir.spoil();
    ASSERT_TRUE(InstallInputPilot(1));
    struct stat info {};
    EXPECT_EQ(stat(cached.c_str(), &info), 0) << cached;
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(stat((dir + "/.cache/tsumikifude").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(probe("uninstall"), "0") << "one copy per user there too";
    ASSERT_TRUE(UninstallInputPilot());
    EXPECT_NE(stat(cached.c_str(), &info), 0) << "removed at uninstall";
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    chmod(runtime.c_str(), 0700);
  }
  // A cache directory that is not private is not used.
  unsetenv("XDG_RUNTIME_DIR");
  ASSERT_EQ(chmod((dir + "/.cache/tsumikifude").c_str(), 0777), 0);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(InstallInputPilot(1));
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("not a directory private to this user"), std::string::npos) << errors;
}

}  // namespace
}  // namespace InputPilot
