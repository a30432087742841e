/* The X11 test keyboard: plain XTest on the display in DISPLAY, which Xvfb maps with the
 * evdev keycodes of the us layout (X keycode = evdev code + 8). Commands: key_commands.h. */
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>

#include "key_commands.h"

static int x11_key(void* data, uint32_t evdev, int down) {
  XTestFakeKeyEvent((Display*)data, evdev + 8, down ? True : False, CurrentTime);
  XFlush((Display*)data);
  return 0;
}

static int x11_sync(void* data) { return XSync((Display*)data, False) ? 0 : 1; }

int main(void) {
  Display* display = XOpenDisplay(NULL);
  int event, error, major, minor;
  if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
    fprintf(stderr, "x11 test keyboard: no display with XTest in DISPLAY\n");
    return 2;
  }
  struct xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  struct xkb_keymap* keymap = context ? key_commands_keymap(context, NULL) : NULL;
  if (!keymap) {
    fprintf(stderr, "x11 test keyboard: cannot compile the evdev/us keymap\n");
    return 2;
  }
  struct key_backend backend = {display, x11_key, NULL, x11_sync};
  int status = key_commands_run(keymap, &backend);
  xkb_keymap_unref(keymap);
  xkb_context_unref(context);
  XCloseDisplay(display);
  return status;
}
