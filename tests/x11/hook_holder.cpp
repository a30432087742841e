// Installs Keywarden on a window of its own and prints each key message ("41 0"), so a test
// can watch a hook held by another process and kill it.
#include <X11/Xlib.h>

#include <cstdio>

#include "keywarden/keywarden.h"

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSync(display, False);
  Atom message = GetUniqueMessage();
  std::printf("%s\n", InstallHook(window) ? "installed" : "failed");
  std::fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != ClientMessage || event.xclient.message_type != message) continue;
    std::printf("%lx %ld\n", event.xclient.data.l[0] & 0xFF, event.xclient.data.l[1]);
    std::fflush(stdout);
    KeywardenAcknowledge(event.xclient.data.l[2]);
  }
}
