// A program that holds Keywarden, in a process a test can stop and kill. It installs the hook
// on a window of its own, prints "installed", then each key message it handles ("41 0"), and
// passes each key on as the key it is, as a "sendkey" without attributes does, so what it
// handled shows in the focused application. Commands on standard input, one per line:
//   press VK / release VK   hold or release a key through XTest, as the tool does
//   stall MS                the main thread stops answering for MS milliseconds
//   uninstall               removes the hook and prints "uninstalled"
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "keywarden/keywarden.h"
#include "platform/x11/keymap.h"

namespace {

void command(Display* display, const Tsumiki::Keymap& keymap, const char* line) {
  char word[16] = {};
  long value = 0;
  if (std::sscanf(line, "%15s %li", word, &value) < 1) return;
  if (!std::strcmp(word, "press") || !std::strcmp(word, "release")) {
    KeyCode code = keymap.keycodeForVk(static_cast<int>(value));
    XTestFakeKeyEvent(display, code, word[0] == 'p', CurrentTime);
    XSync(display, False);
    std::printf("%s %lx\n", word, value);
  } else if (!std::strcmp(word, "stall")) {
    std::printf("stalling\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(value));
    std::printf("awake\n");
  } else if (!std::strcmp(word, "uninstall")) {
    std::printf("%s\n", UninstallHook() ? "uninstalled" : "not installed");
  }
  std::fflush(stdout);
}

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  Tsumiki::Keymap keymap;
  keymap.load(display);
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSync(display, False);
  Atom message = GetUniqueMessage();
  if (InstallHook(window)) {
    std::printf("installed %lu\n", window);
  } else {
    std::printf("failed\n");
  }
  std::fflush(stdout);
  pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {0, POLLIN, 0}};
  char line[64];
  for (;;) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != ClientMessage || event.xclient.message_type != message) continue;
      if (!KeywardenTakeKey(event.xclient.data.l[2])) continue;
      int vk = static_cast<int>(event.xclient.data.l[0] & 0xFF);
      bool up = event.xclient.data.l[1] != 0;
      std::printf("%x %d\n", vk, up ? 1 : 0);
      std::fflush(stdout);
      XTestFakeKeyEvent(display, keymap.keycodeForVk(vk), up ? False : True, CurrentTime);
      XFlush(display);
    }
    poll(fds, 2, -1);
    if (fds[1].revents) {
      if (fgets(line, sizeof line, stdin)) {
        command(display, keymap, line);
      } else {
        fds[1].fd = -1;  // no more commands: serve on
      }
    }
  }
}
