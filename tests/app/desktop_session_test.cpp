// The program on a desktop with a window manager (openbox), as a person meets it: the status
// window never takes the typing, it has a caption whose close box ends the tool, and start-up
// neither holds the keyboards while it reads nor outlives a signal.
// The fixture first: GoogleTest must come before Xlib.
#include "tests/app/program_fixture.h"
// clang-format off
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>

namespace {

using namespace AppTesting;
using Tsumiki::Testing::HarnessKeyboard;
using Tsumiki::Testing::ReceiverClient;
using Tsumiki::Testing::waitUntil;

Window inputFocus(Display* display) {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  return focus;
}

std::vector<long> cardinals(Display* display, Window window, const char* name, Atom type) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> values;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 64, False, type,
                         &actual, &format, &count, &after, &data) == Success &&
      data) {
    values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    XFree(data);
  }
  return values;
}

std::vector<std::string> atomNames(Display* display, Window window, const char* name) {
  std::vector<std::string> names;
  for (long atom : cardinals(display, window, name, XA_ATOM)) {
    char* text = XGetAtomName(display, static_cast<Atom>(atom));
    if (text) names.push_back(text);
    XFree(text);
  }
  return names;
}

bool has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The window's rectangle on the root window (its client area, without decorations).
XRectangle rootRect(Display* display, Window window) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  int x = 0, y = 0;
  Window child = None;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  return {static_cast<short>(x), static_cast<short>(y),
          static_cast<unsigned short>(attributes.width),
          static_cast<unsigned short>(attributes.height)};
}

void clickAt(Display* display, Window window, int x, int y, unsigned button) {
  const XRectangle rect = rootRect(display, window);
  coreClick(display, rect.x + x, rect.y + y, button);
}

class DesktopSessionTest : public ProgramTest {
 protected:
  bool withWindowManager() const override { return true; }

  // The receiver is clicked into focus, as a person starts typing into an application.
  void clickIntoReceiver() {
    clickAt(display, receiver->window(), 150, 50, Button1);
    ASSERT_TRUE(waitUntil([&] { return inputFocus(display) == receiver->window(); }))
        << "the window manager did not focus the receiver";
    harness->followCoreFocus();
  }

  // The sample's mode key shows the window in kana mode or hides it in normal mode.
  void modeKey(Window frame, bool shown) {
    harness->tap(0x14);
    ASSERT_TRUE(waitUntil([&] { return isViewable(display, frame) == shown; }))
        << "the status window is " << (shown ? "hidden" : "shown");
  }

  // Kana mode is on: かんじ, its first candidate, typed where the focus is.
  void typeKanji(const std::string& expected) {
    typeKeys({0x54, 0x59, 0x44, 0xC0, 0x20, 0x41});
    ASSERT_TRUE(receiver->waitForText(expected)) << "received: " << receiver->text();
  }
};

TEST_F(DesktopSessionTest, TheStatusWindowNeverTakesTheFocusFromTheApplication) {
  const Window frame = start();
  ASSERT_NE(frame, None) << run->errorOutput();
  ASSERT_TRUE(enterKanaMode(frame)) << run->errorOutput();
  clickIntoReceiver();
  // Shown by a key it keeps the focus where it was; a left click hides it and must not leave
  // the window manager's focus on it, nor a right click with its menu. Each time the next
  // show and the next word go to the application.
  std::string expected;
  for (const unsigned button : {0u, unsigned(Button1), unsigned(Button3)}) {
    SCOPED_TRACE(button);
    if (button == Button1) {
      clickAt(display, frame, 8, 70, Button1);
      ASSERT_TRUE(waitUntil([&] { return !isViewable(display, frame); })) << "a click hides it";
      clickIntoReceiver();
    } else if (button == Button3) {
      const std::vector<Window> before = popupWindows(display);
      clickAt(display, frame, 8, 70, Button3);
      ASSERT_TRUE(waitUntil([&] { return popupWindows(display).size() > before.size(); }))
          << "no menu opened";
      ASSERT_TRUE(waitForMenuGrab(display)) << "menu has no keys";
      coreKey(display, XK_Escape);
      ASSERT_TRUE(waitUntil([&] { return popupWindows(display).size() == before.size(); }))
          << "the menu did not close";
      EXPECT_TRUE(waitUntil([&] { return inputFocus(display) == receiver->window(); }))
          << "the focus did not come back to the application after the menu";
    }
    modeKey(frame, false);               // normal: hidden (or staying hidden)
    modeKey(frame, true);                // kana: shown
    std::this_thread::sleep_for(200ms);  // a window manager that moves the focus does it now
    EXPECT_EQ(inputFocus(display), receiver->window()) << "the status window took the focus";
    typeKanji(expected += "漢字");
  }
  expectOnlyOwnLines();
}

TEST_F(DesktopSessionTest, TheStatusWindowHasACaptionAndItsCloseBoxEndsTheToolLikeExit) {
  const Window frame = start();
  ASSERT_NE(frame, None) << run->errorOutput();
  ASSERT_TRUE(enterKanaMode(frame)) << run->errorOutput();
  // The outer size, decorations included, on the X server.
  auto outerSize = [&] {
    const std::vector<long> extents = cardinals(display, frame, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    const XRectangle client = rootRect(display, frame);
    if (extents.size() != 4) return std::make_pair(0L, 0L);
    return std::make_pair(client.width + extents[0] + extents[1],
                          client.height + extents[2] + extents[3]);
  };
  EXPECT_TRUE(waitUntil([&] { return outerSize() == std::make_pair(645L, 125L); }, 3s))
      << "first show: " << outerSize().first << "x" << outerSize().second;
  typeKanji("漢字");
  harness->tap(0x14);  // normal again, the window hidden ...
  ASSERT_TRUE(waitUntil([&] { return !isViewable(display, frame); }));
  harness->tap(0x14);  // ... and shown with its caption
  ASSERT_TRUE(waitUntil([&] { return isViewable(display, frame); }));

  // What the window manager made of the window's requests.
  const std::vector<long> extents = cardinals(display, frame, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  ASSERT_EQ(extents.size(), 4u) << "openbox did not frame the window";
  EXPECT_GT(extents[2], 10) << "no caption";
  const std::vector<std::string> actions = atomNames(display, frame, "_NET_WM_ALLOWED_ACTIONS");
  EXPECT_TRUE(has(actions, "_NET_WM_ACTION_CLOSE"));
  EXPECT_TRUE(has(actions, "_NET_WM_ACTION_MOVE"));
  // openbox keeps minimise for every window whatever it asks; the Motif hints say no.
  for (const char* refused :
       {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
    EXPECT_FALSE(has(actions, refused)) << refused;
  const std::vector<long> motif = cardinals(display, frame, "_MOTIF_WM_HINTS", AnyPropertyType);
  ASSERT_GE(motif.size(), 3u);
  const long functions = motif[1], decorations = motif[2];
  EXPECT_EQ(functions, 0x04 | 0x20) << "move and close only";
  EXPECT_EQ(decorations & (0x20 | 0x40), 0) << "no minimise or maximise box";
  EXPECT_TRUE(waitUntil(
      [&] { return has(atomNames(display, frame, "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE"); }, 2s))
      << "not kept above the other windows";
  const XRectangle client = rootRect(display, frame);
  const long outerWidth = client.width + extents[0] + extents[1];
  const long outerHeight = client.height + extents[2] + extents[3];
  EXPECT_NEAR(outerWidth, 645, 2);
  EXPECT_NEAR(outerHeight, 125, 2);

  // The close box sits at the right end of the caption (openbox draws it last).
  const int closeX = client.width + extents[1] - 10;
  const int closeY = -extents[2] / 2;
  clickAt(display, frame, closeX, closeY, Button1);
  ASSERT_EQ(run->waitForExit(), 0) << run->errorOutput();
  EXPECT_NE(learningText(learningFile()).find("かんじ /漢字"), std::string::npos)
      << "the words learnt were not saved";
  EXPECT_FALSE(std::filesystem::exists(sharedBlockPath()));
  receiver->clear();
  receiver->focus();
  harness->followCoreFocus();
  harness->tap(0x31);  // a digit: the Caps Lock taps above may have locked the harness keyboard
  EXPECT_TRUE(receiver->waitForText("1")) << "the keyboard is still grabbed";
}

// On a Japanese keyboard the key left of A is 英数 (Eisu), Caps Lock only with Shift: both
// switch modes, and neither leaves Caps Lock locked in the application.
TEST_F(DesktopSessionTest, OnAJapaneseKeyboardEisuSwitchesModesWithAndWithoutShift) {
  ASSERT_TRUE(xvfb->setLayout("jp", "jp106"));
  harness->reloadKeymap();
  ASSERT_NE(harness->keycodeOf(0xF0), 0u) << "jp106 has no Eisu key";
  const Window frame = start();
  ASSERT_NE(frame, None) << run->errorOutput();
  ASSERT_TRUE(waitUntil([] { return std::filesystem::exists(sharedBlockPath()); }, 20s));
  receiver->focus();
  harness->followCoreFocus();
  bool shown = false;
  for (int attempt = 0; attempt < 20 && !shown; ++attempt) {
    harness->tap(0xF0);
    shown = waitUntil([&] { return isViewable(display, frame); }, 500ms);
  }
  ASSERT_TRUE(shown) << "Eisu does not switch to kana";
  typeKanji("漢字");
  auto shiftEisu = [&](bool showsAfter) {
    harness->press(0x10);
    harness->tap(0xF0);
    harness->release(0x10);
    ASSERT_TRUE(waitUntil([&] { return isViewable(display, frame) == showsAfter; }))
        << "Shift+Eisu did not switch modes";
    XkbStateRec state{};
    XkbGetState(display, XkbUseCoreKbd, &state);
    EXPECT_EQ(state.locked_mods & LockMask, 0) << "Caps Lock is locked";
  };
  shiftEisu(false);
  shiftEisu(true);
  shiftEisu(false);
  harness->tap(0x41);
  EXPECT_TRUE(receiver->waitForText("漢字a")) << "received: " << receiver->text();
}

// The keyboard is the user's: a key of the harness keyboard reaches the focused receiver.
bool keyboardIsFree(ReceiverClient& receiver, HarnessKeyboard& harness) {
  receiver.clear();
  receiver.focus();
  harness.followCoreFocus();
  harness.tap(0x31);  // a digit: whatever Caps Lock says
  return receiver.waitForText("1");
}

class StartupSignalTest : public DesktopSessionTest, public ::testing::WithParamInterface<int> {};

// A configuration that takes long to arrive (here a FIFO nobody writes yet): the keyboards
// stay the user's while it loads, and a signal ends the program at once.
TEST_P(StartupSignalTest, ASlowConfigurationHoldsNoKeyboardAndASignalEndsTheLoad) {
  const std::string fifo = home.file("slow.xml");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  run = std::make_unique<ProgramRun>(programPath(), home.path(), xvfb->displayName(),
                                     std::vector<std::string>{},
                                     std::vector<std::string>{"--config", fifo});
  // The program is loading once it has opened the FIFO (a writer's open returns then).
  const int writer = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  const std::string head = "<configuration>\n  <table id=\"normal\">\n";
  ASSERT_EQ(write(writer, head.data(), head.size()), ssize_t(head.size()));
  EXPECT_TRUE(keyboardIsFree(*receiver, *harness)) << "a keyboard is held during the load";
  EXPECT_FALSE(std::filesystem::exists(sharedBlockPath())) << "InputPilot before the load";
  const auto sent = std::chrono::steady_clock::now();
  run->signal(GetParam());
  const std::optional<int> status = run->waitForExit(2s);
  close(writer);
  ASSERT_TRUE(status.has_value()) << "the load outlived the signal";
  EXPECT_LT(std::chrono::steady_clock::now() - sent, 1s);
  EXPECT_EQ(*status, 128 + GetParam()) << run->errorOutput();
}

// The error box of a start-up that failed waits for a person; a signal must not.
TEST_P(StartupSignalTest, ASignalWhileTheErrorBoxWaitsEndsTheProgramAtOnce) {
  writeFile(home.file(".tsumikifude"), "<configuration>\n  <nothing/>\n</configuration>\n");
  run = std::make_unique<ProgramRun>(programPath(), home.path(), xvfb->displayName());
  const Window box = waitForWindow("Error");
  ASSERT_NE(box, None) << "no error box; stderr: " << run->errorOutput();
  ASSERT_TRUE(waitUntil([&] { return isViewable(display, box); }));
  run->signal(GetParam());
  const std::optional<int> status = run->waitForExit(1s);
  ASSERT_TRUE(status.has_value()) << "still waiting in the box after the signal";
  EXPECT_EQ(*status, 128 + GetParam());
  EXPECT_FALSE(std::filesystem::exists(sharedBlockPath()));
  EXPECT_TRUE(keyboardIsFree(*receiver, *harness)) << "the keyboard is still grabbed";
}

INSTANTIATE_TEST_SUITE_P(Signals, StartupSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

}  // namespace

int main(int argc, char** argv) { return AppTesting::runInOwnRuntimeDirectory(argc, argv); }
