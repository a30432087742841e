// A program that holds Keywarden, in a process a test can stop and kill. It installs the hook
// on a window of its own, prints "installed", then each key message it handles ("41 0"), and
// passes each key on as the key it is, as a "sendkey" without attributes does, so what it
// handled shows in the focused application. Commands on standard input, one per line:
//   press VK / release VK   hold or release a key through XTest, as the tool does
//   stall MS                the main thread stops answering for MS milliseconds
//   guarded                 prints "guarded" while a guard holds the keyboards, else "unguarded"
//   uninstall               removes the hook and prints "uninstalled"
// Started as "keywarden_hook_holder channel", it takes the key messages through Keywarden's key
// channel, and none as X messages.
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
  } else if (!std::strcmp(word, "guarded")) {
    std::printf("%s\n", KeywardenUnguarded() ? "unguarded" : "guarded");
  } else if (!std::strcmp(word, "uninstall")) {
    std::printf("%s\n", UninstallHook() ? "uninstalled" : "not installed");
  }
  std::fflush(stdout);
}

// Hands a taken key message on as the key it is.
void handle(Display* display, const Tsumiki::Keymap& keymap, const long message[3]) {
  if (!KeywardenTakeKey(message[2])) return;
  int vk = static_cast<int>(message[0] & 0xFF);
  bool up = message[1] != 0;
  std::printf("%x %d\n", vk, up ? 1 : 0);
  std::fflush(stdout);
  XTestFakeKeyEvent(display, keymap.keycodeForVk(vk), up ? False : True, CurrentTime);
  XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
  const int channel = argc > 1 && !std::strcmp(argv[1], "channel") ? KeywardenOpenKeyChannel() : -1;
  if (argc > 1 && channel < 0) return 1;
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
  pollfd fds[3] = {{ConnectionNumber(display), POLLIN, 0}, {0, POLLIN, 0}, {channel, POLLIN, 0}};
  char line[64];
  for (;;) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      // Through the channel, nothing comes as an X message: one would be a fault.
      if (event.type != ClientMessage || event.xclient.message_type != message || channel >= 0)
        continue;
      const long data[3] = {event.xclient.data.l[0], event.xclient.data.l[1],
                            event.xclient.data.l[2]};
      handle(display, keymap, data);
    }
    long data[3];
    while (KeywardenReadKey(data)) handle(display, keymap, data);
    poll(fds, channel >= 0 ? 3 : 2, -1);
    if (fds[1].revents) {
      if (fgets(line, sizeof line, stdin)) {
        command(display, keymap, line);
      } else {
        fds[1].fd = -1;  // no more commands: serve on
      }
    }
  }
}
