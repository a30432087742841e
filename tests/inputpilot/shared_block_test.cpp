// The shared block through the exports: where it lives, its layout, and who may install.
// Run without a display or a bus, so the backend is "none".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "inputpilot/inputpilot.h"
#include "inputpilot/shared_block.h"

namespace InputPilot {
namespace {

const std::string kPath = "/dev/shm" + blockName(geteuid());

// The block's bytes as another process sees them; empty when it does not exist.
std::string blockBytes() {
  FILE* file = std::fopen(kPath.c_str(), "rb");
  if (!file) return "";
  std::array<char, 64> bytes{};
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
    ASSERT_NE(mkdtemp(dir), nullptr);
    setenv("XDG_CONFIG_HOME", dir, 1);
    setenv("XDG_RUNTIME_DIR", dir, 1);
  }
  static void TearDownTestSuite() { rmdir(dir); }
  static inline char dir[] = "/tmp/inputpilot-block-XXXXXX";
  void SetUp() override { ASSERT_EQ(blockBytes(), "") << kPath << " is in use already"; }
  void TearDown() override { UninstallInputPilot(); }
};

TEST_F(SharedBlockTest, InstallWritesAPrivateBlockAndUninstallRemovesIt) {
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(InstallInputPilot(0x2a00017));
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("InputPilot: IME control unavailable: no input method framework"),
            std::string::npos)
      << errors;

  struct stat info {};
  ASSERT_EQ(stat(kPath.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_uid, geteuid());
  std::string bytes = blockBytes();
  ASSERT_EQ(bytes.size(), 20u);
  EXPECT_EQ(field(bytes, 0), 1u) << "installed, with zero padding";
  EXPECT_EQ(field(bytes, 4), 0x2a00017u) << "owner window";
  EXPECT_EQ(field(bytes, 8), static_cast<std::uint32_t>(getpid())) << "hook: the installer";
  EXPECT_EQ(field(bytes, 12), 0u) << "no display, no status message atom";
  EXPECT_EQ(field(bytes, 16), 0u) << "no display, no input message atom";

  EXPECT_FALSE(InstallInputPilot(5)) << "a second install in the same process";
  EXPECT_EQ(blockBytes(), bytes) << "a refused install changes nothing";
  // Requests without a framework have no effect and still report success.
  EXPECT_TRUE(SetCurrentWindowImeOn());
  EXPECT_TRUE(SetCurrentWindowImeNative());
  EXPECT_TRUE(InputIme("\x82\xa9"));

  EXPECT_TRUE(UninstallInputPilot());
  EXPECT_EQ(blockBytes(), "") << "unlinked at uninstall";
  EXPECT_TRUE(UninstallInputPilot()) << "uninstall when nothing is installed";
  EXPECT_TRUE(InstallInputPilot(1)) << "installable again";
}

TEST_F(SharedBlockTest, AnotherProcessCannotInstallWhileTheOwnerLives) {
  ASSERT_TRUE(InstallInputPilot(1));
  EXPECT_EQ(probe("uninstall"), "0");
  EXPECT_EQ(field(blockBytes(), 8), static_cast<std::uint32_t>(getpid()))
      << "the refused copy's uninstall leaves the owner's block alone";
  ASSERT_TRUE(UninstallInputPilot());
  EXPECT_EQ(probe("uninstall"), "1");
  EXPECT_EQ(blockBytes(), "");
}

TEST_F(SharedBlockTest, OwnerEndingWithoutUninstallLeavesNothingOrAStaleBlock) {
  EXPECT_EQ(probe("exit"), "1");
  EXPECT_EQ(blockBytes(), "") << "removed by the exit handler";

  EXPECT_EQ(probe("crash"), "1");
  std::string stale = blockBytes();
  ASSERT_EQ(stale.size(), 20u);
  EXPECT_EQ(stale[0], 1) << "a crashed owner leaves installed set";
  EXPECT_TRUE(InstallInputPilot(3)) << "nobody holds it any more: taken over";
  EXPECT_EQ(field(blockBytes(), 8), static_cast<std::uint32_t>(getpid()));
}

TEST_F(SharedBlockTest, BlockReadableByOthersIsNotUsed) {
  int fd = shm_open(blockName(geteuid()).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(fchmod(fd, 0644), 0);
  close(fd);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(InstallInputPilot(1));
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("not private"), std::string::npos) << errors;
  shm_unlink(blockName(geteuid()).c_str());
}

}  // namespace
}  // namespace InputPilot
