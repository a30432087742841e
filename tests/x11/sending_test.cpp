// Text typed by the x11 backend arrives exactly in real clients.
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/x11/hooked_desktop.h"
#include "text/cp932.h"

namespace Tsumiki::Testing {
namespace {

std::string sjis(const std::string& utf8) {
  std::optional<std::string> converted = utf8ToCp932(utf8);
  if (!converted) ADD_FAILURE() << "not CP932: " << utf8;
  return converted.value_or("");
}

const std::string kWord = "かな漢字カナ、。〜";
// What the Shift_JIS of kWord means in CP932, as Windows reads it: 〜 (0x8160) is U+FF5E.
const std::string kWordArrives = "かな漢字カナ、。～";

TEST_F(HookedDesktop, ImeCharsArriveExactly) {
  install();
  desktop->sendImeChars(sjis(kWord));
  EXPECT_TRUE(receiver->waitForText(kWordArrives)) << receiver->text();
  receiver->clear();
  // Twice in quick succession: the second text must not rebind keycodes the first still uses.
  desktop->sendImeChars(sjis(kWord));
  desktop->sendImeChars(sjis("漢字かなabc"));
  EXPECT_TRUE(receiver->waitForText(kWordArrives + "漢字かなabc")) << receiver->text();
  EXPECT_TRUE(messages().empty()) << "typed text was reported back as keys";
}

TEST_F(HookedDesktop, MoreDistinctCharactersThanSpareKeycodes) {
  std::string text =
      "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわを"
      "ん日本語入力";
  desktop->sendImeChars(sjis(text));
  EXPECT_TRUE(receiver->waitForText(text, 10s)) << receiver->text();
}

TEST_F(HookedDesktop, ImeCharsOddCases) {
  struct Case {
    std::string sjis;
    std::string arrives;
    const char* why;
  };
  const Case cases[] = {
      {"", "", "empty text types nothing"},
      {"ab\x82", "ab", "a lead byte left over at the end is dropped"},
      {"\xB1\xB2", "ｱｲ", "half-width katakana pair as the item model splits it"},
      {"A\tB", "A\tB", "a tab goes as the Tab key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    desktop->sendImeChars(c.sjis);
    EXPECT_EQ(textBeforeMarker(), c.arrives);
  }
}

TEST_F(HookedDesktop, ImeCharsAreNotChangedByModifiersTheToolHolds) {
  desktop->sendKey(0x10, false);  // Shift held by an action
  desktop->sendImeChars(sjis("かa"));
  desktop->sendKey('B', false);
  desktop->sendKey('B', true);
  desktop->sendKey(0x10, true);
  EXPECT_EQ(textBeforeMarker(), "かaB") << "Shift was not restored, or not released";
  EXPECT_TRUE(desktop->isKeyReleased(0x10));
}

// The modifier map is read once and again when it changes: Control_R, no modifier when the
// backend starts and made Control after, is let go around the text when an action holds it.
TEST_F(HookedDesktop, ImeCharsFollowAModifierMapChange) {
  Display* other = XOpenDisplay(server->displayName().c_str());
  ASSERT_NE(other, nullptr);
  const KeyCode control = XKeysymToKeycode(other, XK_Control_R);
  auto setControl = [&](bool on) {
    XModifierKeymap* map = XGetModifierMapping(other);
    map = on ? XInsertModifiermapEntry(map, control, ControlMapIndex)
             : XDeleteModifiermapEntry(map, control, ControlMapIndex);
    ASSERT_EQ(XSetModifierMapping(other, map), MappingSuccess);
    XFreeModifiermap(map);
    XSync(other, False);  // the change's notice has been sent to every client too
  };
  setControl(false);
  X11Desktop started(server->displayName());
  setControl(true);
  started.sendKey(0xA3, false);
  started.sendImeChars(sjis("かa"));
  started.sendKey(0xA3, true);
  EXPECT_EQ(textBeforeMarker(), "かa") << "Control held changed the text";
  XCloseDisplay(other);
}

TEST_F(HookedDesktop, KeyStateFollowsTheToolsOwnKeys) {
  install();
  EXPECT_TRUE(desktop->isKeyReleased('Q'));
  desktop->sendKey('Q', false);
  EXPECT_FALSE(desktop->isKeyReleased('Q'));
  harness->press('W');  // swallowed physical keys never enter the key state
  ASSERT_TRUE(waitForMessages(1));
  EXPECT_TRUE(desktop->isKeyReleased('W'));
  harness->release('W');
  desktop->sendKey('Q', true);
  EXPECT_TRUE(desktop->isKeyReleased('Q'));
}

TEST_F(HookedDesktop, FollowsALayoutChange) {
  desktop->sendKey(0xBB, false);
  desktop->sendKey(0xBB, true);
  EXPECT_EQ(textBeforeMarker(), "=");
  useLayout("jp", "jp106");
  desktop->sendKey(0xBB, false);  // OEM_PLUS is the ";+" key on JIS
  desktop->sendKey(0xBB, true);
  desktop->sendKey(0xE2, false);
  desktop->sendKey(0xE2, true);
  EXPECT_EQ(textBeforeMarker(), ";\\");
}

TEST_F(HookedDesktop, ForegroundAndFocusAreTheReceiver) {
  EXPECT_EQ(desktop->focusWindow(), receiver->window());
  EXPECT_EQ(desktop->foregroundWindow(), receiver->window()) << "no window manager: top-level";
}

// xterm as a second receiver: it writes what it is typed to a file through cat.
TEST_F(HookedDesktop, XtermReceivesTheSameText) {
  char dir[] = "/tmp/tsumiki-xterm-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  std::string out = std::string(dir) + "/typed";
  std::string command = "stty raw -echo; exec cat > " + out;
  std::vector<std::string> args = {
      "xterm", "-display", server->displayName(), "-u8", "-title", "tsumiki-xterm", "-e", "sh",
      "-c",    command};
  setenv("LC_ALL", "C.UTF-8", 1);
  LaunchOptions launch;
  launch.argv = args;
  launch.inheritOutput = true;
  ChildProcess xtermProcess(launch);
  // xterm starts slowly on a loaded machine (fonts, a pty, the shell): its set-up deadlines
  // are generous; they bound a hang, they do not measure speed.
  constexpr auto kStartup = 30s;
  // Its window, once mapped, gets the focus.
  Display* display = desktop->display();
  Window xterm = None;
  ASSERT_TRUE(waitUntil(
      [&] {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
        for (unsigned i = 0; i < count && !xterm; ++i) {
          char* name = nullptr;
          if (XFetchName(display, children[i], &name) && name) {
            if (std::string(name) == "tsumiki-xterm") xterm = children[i];
            XFree(name);
          }
        }
        if (children) XFree(children);
        return xterm != None;
      },
      kStartup));
  XWindowAttributes attributes;
  ASSERT_TRUE(waitUntil(
      [&] {
        return XGetWindowAttributes(display, xterm, &attributes) &&
               attributes.map_state == IsViewable;
      },
      kStartup));
  std::ifstream ready;
  ASSERT_TRUE(waitUntil([&] { return std::ifstream(out).good(); }, kStartup))
      << "cat did not start";
  XSetInputFocus(display, xterm, RevertToParent, CurrentTime);
  XSync(display, False);
  install();
  harness->tap('Z');  // swallowed: must not reach xterm either
  ASSERT_TRUE(waitForMessages(2));
  desktop->sendImeChars(sjis(kWord));
  std::string typed;
  bool arrived = waitUntil(
      [&] {
        std::stringstream content;
        content << std::ifstream(out).rdbuf();
        typed = content.str();
        return typed.size() >= kWordArrives.size();
      },
      10s);
  xtermProcess.stop();
  EXPECT_TRUE(arrived);
  EXPECT_EQ(typed, kWordArrives);
  std::remove(out.c_str());
  rmdir(dir);
}

}  // namespace
}  // namespace Tsumiki::Testing
