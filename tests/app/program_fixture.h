// The program's desktop tests share this: a private X server (with a window manager when
// asked), a second keyboard, a receiving client, a scratch home holding the sample
// configuration, and the program run as a child process.
#pragma once

// GoogleTest before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/app/app_testing.h"
#include "tests/support/desktop_unavailable.h"
#include "tests/support/x11_testing.h"

namespace AppTesting {

using Tsumiki::Testing::HarnessKeyboard;
using Tsumiki::Testing::ReceiverClient;
using Tsumiki::Testing::waitUntil;
using Tsumiki::Testing::WindowManager;
using Tsumiki::Testing::XvfbServer;

inline const std::string kFrameTitle = "つみきふで";

// runInOwnRuntimeDirectory gives the tests and the programs they start a runtime directory of
// their own.
inline std::string sharedBlockPath() {
  return std::string(std::getenv("XDG_RUNTIME_DIR")) + "/tsumikifudeinputpilotsharedblk";
}

class ProgramTest : public ::testing::Test {
 protected:
  // A window manager runs on the test's display (openbox) when this is true.
  virtual bool withWindowManager() const { return false; }

  void SetUp() override {
    // Windows of the program come and go under the test's feet: a request on one that has
    // just gone must not end the test process.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    try {
      xvfb = std::make_unique<XvfbServer>();
      display = XOpenDisplay(xvfb->displayName().c_str());
      if (!display) throw std::runtime_error("cannot open " + xvfb->displayName());
      harness = std::make_unique<HarnessKeyboard>(xvfb->displayName());
      if (withWindowManager()) manager = std::make_unique<WindowManager>(xvfb->displayName());
      receiver = std::make_unique<ReceiverClient>(xvfb->displayName());
    } catch (const std::exception& error) {
      std::fprintf(stderr, "the test desktop did not come up: %s\n", error.what());
      closeClients();
      xvfb.reset();
      std::_Exit(Tsumiki::Testing::kDesktopUnavailable);
    }
    writeFile(home.file("dictionary.sjis"), smallDictionary());
    writeFile(home.file(".tsumikifude"),
              sampleConfiguration(home.file("dictionary.sjis"), learningFile()));
  }

  void TearDown() override {
    run.reset();
    closeClients();
  }

  void closeClients() {
    receiver.reset();
    harness.reset();
    if (display) XCloseDisplay(display);
    display = nullptr;
    manager.reset();
  }

  std::string learningFile() const { return home.file("learning.txt"); }

  // Starts the program and waits for its status window to exist.
  Window start(const std::string& program = programPath()) {
    run = std::make_unique<ProgramRun>(program, home.path(), xvfb->displayName());
    Window frame = None;
    waitUntil([&] { return (frame = findWindow(display, run->pid(), kFrameTitle)) != None; }, 20s);
    return frame;
  }

  Window waitForWindow(const std::string& title) {
    Window window = None;
    waitUntil([&] { return (window = findWindow(display, run->pid(), title)) != None; }, 20s);
    return window;
  }

  // The sample's kana key, which also shows the status window. Keys that come before the hooks
  // are in place go to the application, and nothing tells from outside when they are: the key
  // is tried again while the application gets it. A key the program took is not tried again,
  // however slow the program is to show the window: the key toggles it.
  bool enterKanaMode(Window frame) {
    if (!waitUntil([] { return std::filesystem::exists(sharedBlockPath()); }, 20s)) return false;
    receiver->focus();
    harness->followCoreFocus();
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
      const int presses = receiver->keyPresses();
      harness->tap(0x14);
      waitUntil([&] { return isViewable(display, frame) || receiver->keyPresses() > presses; },
                20s);
      if (isViewable(display, frame)) return true;
      if (receiver->keyPresses() == presses) return false;  // taken, and nothing shown
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  void typeKeys(std::initializer_list<int> keys) {
    for (int vk : keys) harness->tap(vk);
  }

  // Standard error holds the program's own lines only, none of the toolkit's chatter; with
  // no notification area under Xvfb, one of them says how the window is shown instead.
  void expectOnlyOwnLines() {
    std::istringstream lines(run->errorOutput());
    int trayLines = 0;
    for (std::string line; std::getline(lines, line);) {
      EXPECT_TRUE(line.rfind("tsumikifude: ", 0) == 0 || line.rfind("InputPilot: ", 0) == 0)
          << line;
      if (line.find("no notification area") != std::string::npos) {
        ++trayLines;
        EXPECT_NE(line.find("<showframe/>"), std::string::npos) << line;
      }
    }
    EXPECT_EQ(trayLines, 1) << run->errorOutput();
  }

  // Kana mode, か ん し ゛ (かんじ), the selection, its first candidate.
  void convertKanji(Window frame) {
    ASSERT_TRUE(enterKanaMode(frame)) << run->errorOutput();
    typeKeys({0x54, 0x59, 0x44, 0xC0, 0x20, 0x41});
    ASSERT_TRUE(receiver->waitForText("漢字")) << "received: " << receiver->text();
  }

  ScratchDirectory home;
  std::unique_ptr<XvfbServer> xvfb;
  std::unique_ptr<WindowManager> manager;
  Display* display = nullptr;
  std::unique_ptr<HarnessKeyboard> harness;
  std::unique_ptr<ReceiverClient> receiver;
  std::unique_ptr<ProgramRun> run;
};

// InputPilot's block is one per user, in its runtime directory: the tests and the programs
// they start get a directory of their own, so that a TsumikiFude the developer runs neither
// disturbs them nor is disturbed by them.
inline int runInOwnRuntimeDirectory(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  char runtime[] = "/tmp/tsumikifude-app-tests-XXXXXX";
  if (!mkdtemp(runtime)) {
    std::fprintf(stderr, "cannot create a runtime directory in /tmp\n");
    return 1;
  }
  setenv("XDG_RUNTIME_DIR", runtime, 1);
  int result = RUN_ALL_TESTS();
  std::filesystem::remove_all(runtime);
  return result;
}

}  // namespace AppTesting
