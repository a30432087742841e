/* The desktop program when the X display goes away: its X error handler uninstalls InputPilot
 * and ends the process (code 3; 4 when the clean-up touched the lost display). Installs, opens
 * the input method and types kanji (each a keycode remap and a round trip to the server) until
 * then. With "thread" the typing runs on a second thread that stops for good in the handler
 * (as a second thread does in the program's), while the main thread, on a connection of its
 * own, handles the loss. */
#include <X11/Xlib.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "inputpilot/inputpilot.h"

static pthread_t mainThread;

static int onDisplayLost(Display* display) {
  static int entered = 0;
  (void)display;
  if (!pthread_equal(pthread_self(), mainThread))
    for (;;) pause();
  if (entered++) _exit(4); /* the clean-up touched X again */
  UninstallInputPilot();
  _exit(3);
}

static void* typeForever(void* unused) {
  (void)unused;
  /* 漢字変換 in Shift_JIS */
  for (;;) InputIme("\x8a\xbf\x8e\x9a\x95\xcf\x8a\xb7");
  return NULL;
}

int main(int argc, char** argv) {
  mainThread = pthread_self();
  XSetIOErrorHandler(onDisplayLost);
  if (!InstallInputPilot(1)) return 1;
  SetCurrentWindowImeOn();
  if (argc > 1 && strcmp(argv[1], "thread") == 0) {
    Display* own = XOpenDisplay(NULL);
    if (!own) return 2;
    pthread_t typist;
    pthread_create(&typist, NULL, typeForever, NULL);
    printf("typing\n");
    fflush(stdout);
    struct timespec pause = {0, 10 * 1000 * 1000};
    for (;;) {
      XSync(own, False);
      nanosleep(&pause, NULL);
    }
  }
  printf("typing\n");
  fflush(stdout);
  typeForever(NULL);
  return 0;
}
