/* The desktop program when the X display goes away: its X error handler uninstalls InputPilot
 * and ends the process (code 3; 4 when the clean-up touched the lost display). Installs, opens the
 * input method and types kanji (each a keycode remap and a round trip to the server) until then. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <unistd.h>

#include "inputpilot/inputpilot.h"

static int onDisplayLost(Display* display) {
  static int entered = 0;
  (void)display;
  if (entered++) _exit(4); /* the clean-up touched X again */
  UninstallInputPilot();
  _exit(3);
}

int main(void) {
  XSetIOErrorHandler(onDisplayLost);
  if (!InstallInputPilot(1)) return 1;
  SetCurrentWindowImeOn();
  printf("typing\n");
  fflush(stdout);
  /* 漢字変換 in Shift_JIS */
  for (;;) InputIme("\x8a\xbf\x8e\x9a\x95\xcf\x8a\xb7");
}
