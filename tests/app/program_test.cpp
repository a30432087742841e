// The program as a person meets it, under a private X server: started on the sample
// configuration, typed at through a second keyboard, ended by its menu, by a signal or by the
// loss of the display, and started without a usable configuration.
#include "tests/app/program_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>

#include "tests/support/process_census.h"

namespace {

using namespace AppTesting;
using Tsumiki::Testing::waitUntil;

TEST_F(ProgramTest, RunsHiddenConvertsThroughTheSampleAndExitsFromItsMenu) {
  const Window frame = start();
  ASSERT_NE(frame, None) << run->errorOutput();
  EXPECT_FALSE(waitUntil([&] { return isViewable(display, frame) || !run->running(); }, 1s))
      << "the status window showed itself, or the program ended: " << run->errorOutput();

  ASSERT_TRUE(enterKanaMode(frame)) << "the key did not reach the status window";
  const std::vector<unsigned long> pixels = windowPixels(display, frame);
  typeKeys({0x54, 0x59, 0x44, 0xC0});  // か ん し ゛
  EXPECT_TRUE(waitUntil([&] { return windowPixels(display, frame) != pixels; }))
      << "the labels did not change";
  typeKeys({0x20, 0x41});
  ASSERT_TRUE(receiver->waitForText("漢字")) << "received: " << receiver->text();
  typeKeys({0x46, 0x0D});  // は, then Return types it as it is (and not a Return as well)
  ASSERT_TRUE(receiver->waitForText("漢字は")) << "received: " << receiver->text();

  // Right click on an empty part of the window, then the mnemonic of "E&xit".
  int x = 0, y = 0;
  Window child = None;
  XTranslateCoordinates(display, frame, DefaultRootWindow(display), 600, 110, &x, &y, &child);
  const std::vector<Window> before = popupWindows(display);
  coreClick(display, x, y, Button3);
  ASSERT_TRUE(waitUntil([&] { return popupWindows(display).size() > before.size(); }))
      << "no menu opened";
  // The menu maps before it takes keys.
  ASSERT_TRUE(waitForMenuGrab(display)) << "menu has no keys";
  coreKey(display, XK_x);
  ASSERT_EQ(run->waitForExit(), 0) << run->errorOutput();
  EXPECT_NE(learningText(learningFile()).find("かんじ /漢字"), std::string::npos)
      << learningText(learningFile());
  EXPECT_EQ(receiver->text(), "漢字は");

  expectOnlyOwnLines();
}

TEST_F(ProgramTest, ASecondCopyDoesNotStartAndLeavesTheFirstWorking) {
  const Window frame = start();
  ASSERT_TRUE(enterKanaMode(frame)) << run->errorOutput();
  ScratchDirectory otherHome;
  writeFile(otherHome.file(".tsumikifude"), readFile(home.file(".tsumikifude")));
  ProgramRun second(programPath(), otherHome.path(), xvfb->displayName());
  // Said in a box as well, for a copy started from the menu; Return through the server's own
  // keyboard, which the first copy's hook lets by.
  Window box = None;
  waitUntil([&] { return (box = findWindow(display, second.pid(), "Error")) != None; }, 20s);
  ASSERT_NE(box, None) << "no box: " << second.errorOutput();
  ASSERT_TRUE(waitUntil([&] { return isViewable(display, box); }));
  std::optional<int> status;
  ASSERT_TRUE(waitUntil(
      [&] {
        XSetInputFocus(display, box, RevertToParent, CurrentTime);
        coreKey(display, XK_Return);
        return (status = second.waitForExit(200ms)).has_value();
      },
      10s))
      << "the box did not take the key; the second copy runs as well";
  EXPECT_EQ(*status, 1) << "start-up gives up (and does not crash)";
  EXPECT_EQ(second.errorOutput(), "tsumikifude: TsumikiFude is already running (process " +
                                      std::to_string(run->pid()) + " on display " +
                                      xvfb->displayName() + "); only one copy runs per user\n");
  receiver->focus();  // the box had it
  harness->followCoreFocus();
  typeKeys({0x54, 0x59, 0x44, 0xC0, 0x20, 0x41});
  EXPECT_TRUE(receiver->waitForText("漢字")) << "received: " << receiver->text();
}

class SignalTest : public ProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(SignalTest, EndsLikeExitSavingLearntWordsAndReleasingHeldKeys) {
  const Window frame = start();
  ASSERT_NE(frame, None) << run->errorOutput();
  convertKanji(frame);
  harness->tap(0x14);    // back to the table that passes keys through
  harness->press(0x41);  // ... and held: the tool holds its own A down on the desktop
  ASSERT_TRUE(waitUntil([&] { return isKeyDown(display, XK_a); }));
  run->signal(GetParam());
  ASSERT_EQ(run->waitForExit(), 0) << run->errorOutput();
  EXPECT_FALSE(isKeyDown(display, XK_a)) << "a key stayed down after the program ended";
  EXPECT_NE(learningText(learningFile()).find("かんじ /漢字"), std::string::npos);
  harness->release(0x41);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

// Reading the configuration again while running, from SIGUSR1 or from the menu.
class ReloadTest : public ProgramTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool fromMenu() const { return GetParam(); }

  // Asks for a reload and waits for the program's line about it on stderr.
  bool reload(Window frame, const std::string& line) {
    const std::size_t before = count(line);
    if (fromMenu()) {
      int x = 0, y = 0;
      Window child = None;
      XTranslateCoordinates(display, frame, DefaultRootWindow(display), 600, 110, &x, &y, &child);
      const std::vector<Window> menus = popupWindows(display);
      // A window just shown again may not take the first click yet.
      bool opened = false;
      for (int attempt = 0; attempt < 5 && !opened; ++attempt) {
        coreClick(display, x, y, Button3);
        opened = waitUntil([&] { return popupWindows(display).size() > menus.size(); }, 2s);
      }
      if (!opened) {
        ADD_FAILURE() << "no menu opened";
        return false;
      }
      // "Reload &configuration", once the menu holds the keyboard: it maps before that, and a
      // key sent then goes to the receiver.
      if (!waitForMenuGrab(display)) ADD_FAILURE() << "the menu did not take the keyboard";
      coreKey(display, XK_c);
    } else {
      run->signal(SIGUSR1);
    }
    return waitUntil([&] { return count(line) > before; }, 20s);
  }

  std::size_t count(const std::string& line) const {
    const std::string output = run->errorOutput();
    std::size_t found = 0;
    for (auto at = output.find(line); at != std::string::npos; at = output.find(line, at + 1))
      ++found;
    return found;
  }
};

TEST_P(ReloadTest, AFailedReloadKeepsTheRunningTablesAndAGoodOneTakesOverAfterSaving) {
  const Window frame = start();
  ASSERT_NE(frame, None) << run->errorOutput();
  convertKanji(frame);

  writeFile(home.file(".tsumikifude"), "<configuration>\n  <なにか/>\n</configuration>\n");
  ASSERT_TRUE(reload(frame, "Unknown Type \"なにか\"")) << run->errorOutput();
  EXPECT_NE(run->errorOutput().find(home.file(".tsumikifude")), std::string::npos)
      << "the error names the file: " << run->errorOutput();
  ASSERT_TRUE(run->running()) << run->errorOutput();
  EXPECT_TRUE(isViewable(display, frame)) << "the error is shown in the status window";
  receiver->focus();  // the menu had the pointer and keyboard for a moment
  harness->followCoreFocus();
  typeKeys({0x54, 0x59, 0x44, 0xC0, 0x20, 0x41});
  ASSERT_TRUE(receiver->waitForText("漢字漢字")) << "the running tables went: " << receiver->text();

  // Normal table; A held (the tool holds its own A down); kana again, window shown. GTK does
  // not open its menu reliably while a key is down: the menu reload comes with nothing held.
  harness->tap(0x14);
  if (!fromMenu()) {
    harness->press(0x41);
    ASSERT_TRUE(waitUntil([&] { return isKeyDown(display, XK_a); }));
  }
  harness->tap(0x14);
  ASSERT_TRUE(waitUntil([&] { return isViewable(display, frame); }));
  // The new tables: A types B.
  writeFile(home.file(".tsumikifude"),
            "<configuration><table id=\"normal\">"
            "<keyevent code=\"41\" iskeyup=\"false\"><sendkey code=\"42\"/></keyevent>"
            "</table></configuration>\n");
  ASSERT_TRUE(reload(frame, "read the configuration again")) << run->errorOutput();
  EXPECT_NE(learningText(learningFile()).find("かんじ /漢字"), std::string::npos)
      << "learnt words are saved before the switch: " << learningText(learningFile());
  if (!fromMenu()) {
    EXPECT_TRUE(waitUntil([&] { return !isKeyDown(display, XK_a); }))
        << "a key held for the old tables stays down";
    harness->release(0x41);
  }

  receiver->focus();
  harness->followCoreFocus();
  const std::string before = receiver->text();
  harness->tap(0x41);
  EXPECT_TRUE(receiver->waitForText(before + "b")) << "received: " << receiver->text();
  run->signal(SIGTERM);
  EXPECT_EQ(run->waitForExit(), 0) << run->errorOutput();
}

INSTANTIATE_TEST_SUITE_P(SignalOrMenu, ReloadTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Menu" : "Sigusr1";
                         });

// The person asked for the reload: its error shows although the status window was hidden
// (kana mode off), and the running tables stay.
TEST_F(ProgramTest, AFailedReloadShowsTheStatusWindowWhileKanaModeIsOff) {
  const Window frame = start();
  ASSERT_NE(frame, None) << run->errorOutput();
  ASSERT_FALSE(waitUntil([&] { return isViewable(display, frame); }, 500ms));
  writeFile(home.file(".tsumikifude"), "<configuration>\n  <なにか/>\n</configuration>\n");
  run->signal(SIGUSR1);
  ASSERT_TRUE(
      waitUntil([&] { return run->errorOutput().find("Unknown Type") != std::string::npos; }, 20s))
      << run->errorOutput();
  EXPECT_TRUE(waitUntil([&] { return isViewable(display, frame); }))
      << "the error is not shown: " << run->errorOutput();
  // Caps Lock still switches to kana (the window stays up) and the sample converts.
  ASSERT_TRUE(waitUntil([] { return std::filesystem::exists(sharedBlockPath()); }, 20s));
  receiver->focus();
  harness->followCoreFocus();
  harness->tap(0x14);
  typeKeys({0x54, 0x59, 0x44, 0xC0, 0x20, 0x41});
  EXPECT_TRUE(receiver->waitForText("漢字")) << "the running tables went: " << receiver->text();
  run->signal(SIGTERM);
  EXPECT_EQ(run->waitForExit(), 0) << run->errorOutput();
}

// SIGUSR1 would end a process that has not taken it over: it must not, even while the
// configuration is still arriving (a FIFO here), and the start goes on.
TEST_F(ProgramTest, AReloadAskedForDuringStartUpIsNoEnd) {
  const std::string fifo = home.file("slow.xml");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  run = std::make_unique<ProgramRun>(programPath(), home.path(), xvfb->displayName(),
                                     std::vector<std::string>{},
                                     std::vector<std::string>{"--config", fifo});
  int writer = -1;
  ASSERT_TRUE(
      waitUntil([&] { return (writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }, 20s))
      << "the program never opened its configuration: " << run->errorOutput();
  run->signal(SIGUSR1);
  EXPECT_FALSE(waitUntil([&] { return !run->running(); }, 500ms))
      << "SIGUSR1 ended the program: " << run->errorOutput();
  const std::string configuration = readFile(home.file(".tsumikifude"));
  fcntl(writer, F_SETFL, 0);
  EXPECT_EQ(write(writer, configuration.data(), configuration.size()),
            ssize_t(configuration.size()));
  close(writer);
  const Window frame = waitForWindow(kFrameTitle);
  ASSERT_NE(frame, None) << run->errorOutput();
  EXPECT_TRUE(enterKanaMode(frame)) << "the start did not go on: " << run->errorOutput();
  run->signal(SIGTERM);
  EXPECT_EQ(run->waitForExit(), 0) << run->errorOutput();
}

TEST_F(ProgramTest, LosingTheDisplaySavesLearntWords) {
  const Window frame = start();
  ASSERT_NE(frame, None) << run->errorOutput();
  convertKanji(frame);
  closeClients();  // they would take the test down with the server
  xvfb.reset();
  const std::optional<int> status = run->waitForExit();
  ASSERT_TRUE(status.has_value()) << "still running without a display";
  EXPECT_EQ(*status, 1) << "the end is reported as a failure";
  EXPECT_NE(learningText(learningFile()).find("かんじ /漢字"), std::string::npos)
      << "learnt: " << learningText(learningFile()) << "\nstderr: " << run->errorOutput();
  EXPECT_FALSE(std::filesystem::exists(sharedBlockPath()));
}

// Directory names are bytes: one that is not UTF-8 (a Latin-1 "é" here) must still be searched.
class ByteDirectoryTest : public ProgramTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ByteDirectoryTest, FindsTheConfigurationWhateverTheDirectoryNameSays) {
  const bool besideProgram = GetParam();
  ScratchDirectory place;
  const std::string bin = place.file("caf\xe9/a/bin");
  const std::string userHome = place.file("h\xe9");
  std::filesystem::create_directories(bin);
  std::filesystem::create_directories(userHome);
  std::filesystem::copy_file(programPath(), bin + "/tsumikifude");
  // Caps Lock shows the window: proof that this file, and no other, was read.
  writeFile(besideProgram ? bin + "/tsumikifude.xml" : userHome + "/.tsumikifude",
            "<configuration><table id=\"normal\"><keyevent code=\"14\" iskeyup=\"false\">"
            "<showframe/></keyevent></table></configuration>\n");
  run = std::make_unique<ProgramRun>(bin + "/tsumikifude", userHome, xvfb->displayName());
  const Window frame = waitForWindow(kFrameTitle);
  ASSERT_NE(frame, None) << run->errorOutput();
  EXPECT_TRUE(enterKanaMode(frame)) << "not started on the file; stderr: " << run->errorOutput();
}

INSTANTIATE_TEST_SUITE_P(InHomeOrBesideTheProgram, ByteDirectoryTest,
                         ::testing::Values(false, true));

// Start-up that cannot go on: the error box, dismissed from the keyboard like a person would,
// then an exit that leaves neither a grabbed keyboard nor InputPilot's shared block behind.
class FailedStartTest : public ProgramTest {
 protected:
  void expectErrorBoxAndCleanExit() {
    const Window box = waitForWindow("Error");
    ASSERT_NE(box, None) << "no error box; stderr: " << run->errorOutput();
    ASSERT_TRUE(waitUntil([&] { return isViewable(display, box); }));
    XSetInputFocus(display, box, RevertToParent, CurrentTime);
    XSync(display, False);
    harness->followCoreFocus();
    // Return on the harness keyboard, which the hook would swallow: the keyboard must be the
    // user's again while the box waits for it.
    ASSERT_TRUE(waitUntil(
        [&] {
          harness->tap(0x0D);
          return run->waitForExit(200ms).has_value();
        },
        10s))
        << "the box did not take the key";
    EXPECT_EQ(*run->waitForExit(), 1) << "start-up gives up (and does not crash)";
    EXPECT_FALSE(std::filesystem::exists(sharedBlockPath()));
    receiver->focus();
    harness->followCoreFocus();
    harness->tap(0x41);
    EXPECT_TRUE(receiver->waitForText("a")) << "the keyboard is still grabbed";
  }
};

TEST_F(FailedStartTest, NoConfigurationAnywhere) {
  // Beside a copy of the program there is no ../../sample, and the home is empty.
  ScratchDirectory place;
  std::filesystem::create_directories(place.file("a/bin"));
  std::filesystem::copy_file(programPath(), place.file("a/bin/tsumikifude"));
  std::filesystem::remove(home.file(".tsumikifude"));
  run = std::make_unique<ProgramRun>(place.file("a/bin/tsumikifude"), home.path(),
                                     xvfb->displayName());
  expectErrorBoxAndCleanExit();
}

TEST_F(FailedStartTest, ConfigurationThatDoesNotLoad) {
  // The reader's line is UTF-8, whatever the file's own encoding: a Japanese name reads back.
  writeFile(home.file(".tsumikifude"), "<configuration>\n  <なにか/>\n</configuration>\n");
  run = std::make_unique<ProgramRun>(programPath(), home.path(), xvfb->displayName());
  expectErrorBoxAndCleanExit();
  const std::string error = run->errorOutput();
  EXPECT_NE(error.find(home.file(".tsumikifude")), std::string::npos) << error;
  EXPECT_NE(error.find("Unknown Type \"なにか\""), std::string::npos) << error;
}

// The keyboard guard killed again and again: past three replacements keys go straight to the
// applications for a while, and the status window shows itself with a line that says so.
TEST_F(ProgramTest, AProgramWithoutItsKeyboardGuardSaysSoInTheStatusWindow) {
  const Window frame = start();
  ASSERT_NE(frame, None) << run->errorOutput();
  // The line is drawn in red, as nothing else in the window is.
  const auto redPixels = [&] {
    const std::vector<unsigned long> pixels = windowPixels(display, frame);
    return std::count_if(pixels.begin(), pixels.end(), [](unsigned long pixel) {
      return (pixel >> 16 & 0xFF) > 0xC0 && (pixel >> 8 & 0xFF) < 0x60 && (pixel & 0xFF) < 0x60;
    });
  };
  ASSERT_TRUE(enterKanaMode(frame)) << run->errorOutput();
  const auto redBefore = redPixels();
  harness->tap(0x14);  // back to normal, window hidden
  ASSERT_TRUE(waitUntil([&] { return !isViewable(display, frame); }));
  for (int kill = 0; kill < 4; ++kill) {
    const pid_t guard = Tsumiki::Testing::keyboardGuardOf(run->pid());
    ASSERT_GT(guard, 0) << "guard " << kill + 1 << " is missing: " << run->errorOutput();
    ::kill(guard, SIGKILL);
    if (kill < 3) {
      ASSERT_TRUE(waitUntil([&] {
        const pid_t next = Tsumiki::Testing::keyboardGuardOf(run->pid());
        return next > 0 && next != guard;
      })) << run->errorOutput();
    }
  }
  EXPECT_TRUE(waitUntil([&] { return isViewable(display, frame); }))
      << "the status window does not show that the keyboard is unguarded: " << run->errorOutput();
  EXPECT_TRUE(waitUntil([&] { return redPixels() > redBefore; })) << "no line in the window";
  EXPECT_TRUE(waitUntil([&] {
    return run->errorOutput().find("keys go straight to the applications") != std::string::npos;
  })) << run->errorOutput();
  receiver->focus();
  harness->followCoreFocus();
  harness->tap(0x41);
  // Caps Lock may be on: the kana key is Caps Lock, and one of its taps may have come before
  // the hook was in place.
  EXPECT_TRUE(waitUntil([&] { return receiver->text() == "a" || receiver->text() == "A"; }))
      << "keys do not reach the application: \"" << receiver->text() << "\"";
  run->signal(SIGTERM);
  EXPECT_EQ(run->waitForExit(), 0) << run->errorOutput();
}

// Started on a display with no session bus to be found, the program must not have one started
// for it (the toolkit's accessibility bridge, or a D-Bus user, would have dbus-launch start a
// bus for the display, with the accessibility bus and its registry behind it): nothing it
// started is left once it has ended. Whatever it starts inherits its environment, so a mark
// put there finds them all, and nothing of another test's.
TEST_F(ProgramTest, WithoutASessionBusNothingItStartsOutlivesIt) {
  const std::string mark =
      "TSUMIKI_TEST_RUN=" + std::to_string(getpid()) + "-" +
      std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  run = std::make_unique<ProgramRun>(programPath(), home.path(), xvfb->displayName(),
                                     std::vector<std::string>{mark, "NO_AT_BRIDGE=0"});
  const Window frame = waitForWindow(kFrameTitle);
  ASSERT_NE(frame, None) << run->errorOutput();
  // The status window with its text field, a conversion, the registration window.
  convertKanji(frame);
  const Window registration = [&]() -> Window {
    int x = 0, y = 0;
    Window child = None;
    XTranslateCoordinates(display, frame, DefaultRootWindow(display), 600, 110, &x, &y, &child);
    const std::vector<Window> before = popupWindows(display);
    coreClick(display, x, y, Button3);
    if (!waitUntil([&] { return popupWindows(display).size() > before.size(); })) return None;
    if (!waitForMenuGrab(display)) return None;
    coreKey(display, XK_r);
    return waitForWindow("Regist Word");
  }();
  EXPECT_NE(registration, None) << "the registration window did not open";
  run->signal(SIGTERM);
  EXPECT_EQ(run->waitForExit(), 0) << run->errorOutput();
  const std::string left = Tsumiki::Testing::endProcessesLeftCarrying(mark);
  EXPECT_EQ(left, "") << "left running after the program:" << left;
  expectOnlyOwnLines();
}

// Something planted at the shared block's name (a FIFO here) ends the start with a line that
// names it, at once: nothing waits for a writer that never comes.
TEST_F(ProgramTest, AFifoAtTheSharedBlocksNameEndsTheStartWithALine) {
  ASSERT_EQ(mkfifo(sharedBlockPath().c_str(), 0600), 0);
  run = std::make_unique<ProgramRun>(programPath(), home.path(), xvfb->displayName());
  const std::optional<int> status = run->waitForExit(20s);
  if (!status) {
    ADD_FAILURE() << "start-up hangs on the FIFO: " << run->errorOutput();
    close(open(sharedBlockPath().c_str(), O_WRONLY | O_NONBLOCK));  // lets it go
  } else {
    EXPECT_EQ(*status, 1);
  }
  const std::string error = run->errorOutput();
  EXPECT_NE(error.find(sharedBlockPath() + " is not a regular file"), std::string::npos) << error;
  EXPECT_EQ(error.find("another copy"), std::string::npos) << error;
  std::filesystem::remove(sharedBlockPath());
}

}  // namespace

int main(int argc, char** argv) { return AppTesting::runInOwnRuntimeDirectory(argc, argv); }
