/* The command language of the test keyboards, shared by the X11 (XTest) and Wayland (virtual
 * keyboard) programs. One command a line on standard input, one answer a line on standard
 * output, sent once the display server has taken the events:
 *
 *   down KEY | up KEY | tap KEY     KEY: a keysym name (a, A, Return, Control_L) or #N, the
 *                                   evdev code N; tap adds Shift for a keysym on level 2
 *   chord KEY KEY...                presses in order, releases in reverse (chord Control_L s)
 *   type TEXT                       the rest of the line, character by character (US layout)
 *   pace MS                         waits MS milliseconds (0-1000) after each key event from now
 *
 * Answers: "ok NS" (NS: CLOCK_MONOTONIC nanoseconds when the first event left) or
 * "error REASON". At end of input every key still down is released. */
#pragma once

#include <stdint.h>
#include <xkbcommon/xkbcommon.h>

struct key_backend {
  void* data;
  /* Sends one key event (evdev code); nonzero on failure. */
  int (*key)(void* data, uint32_t evdev, int down);
  /* Sends the modifier state after a key changed it (may be NULL). */
  int (*modifiers)(void* data, uint32_t depressed, uint32_t latched, uint32_t locked,
                   uint32_t group);
  /* Waits until the server has processed everything sent; nonzero when it is gone. */
  int (*sync)(void* data);
};

/* The full evdev/pc105/us keymap both keyboards type with, with xkb `options` ("caps:none";
 * NULL or "" for none). */
struct xkb_keymap* key_commands_keymap(struct xkb_context* context, const char* options);

/* Runs commands from standard input until its end; the exit status for main. */
int key_commands_run(struct xkb_keymap* keymap, const struct key_backend* backend);
