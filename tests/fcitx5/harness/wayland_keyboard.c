/* The Wayland test keyboard: one zwp_virtual_keyboard_v1 on the compositor in WAYLAND_DISPLAY,
 * kept for the whole run (sway 1.7 crashes when a short-lived virtual keyboard goes while an
 * input method grabs the keyboard), with the full evdev/us keymap uploaded, so that keys an
 * input method forwards are in the keymap too; the compositor takes it as this keyboard's. An
 * argument gives xkb options ("caps:none"). Commands: key_commands.h. */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include "key_commands.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

/* Filled by on_global during the first roundtrip; a member still NULL after it means the
   compositor did not announce that interface. */
struct globals {
  struct wl_seat* seat;
  struct zwp_virtual_keyboard_manager_v1* manager;
};

/* What the wl_* callbacks receive as `data`. It lives on main's stack, which outlasts
   key_commands_run. */
struct link {
  struct wl_display* display;
  struct zwp_virtual_keyboard_v1* keyboard;
};

/* Of several seats the first one announced is kept. Both interfaces are bound at version 1, so the
   announced version does not matter. */
static void on_global(void* data, struct wl_registry* registry, uint32_t name,
                      const char* interface, uint32_t version) {
  (void)version;
  struct globals* g = data;
  if (!strcmp(interface, wl_seat_interface.name) && !g->seat)
    g->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  else if (!strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name))
    g->manager = wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
}

/* Does nothing, but must exist: libwayland aborts when an event arrives for a listener entry that
   is NULL. */
static void on_global_remove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

/* Wayland event times are 32-bit milliseconds, so the cast wraps after about 49.7 days of uptime. */
static uint32_t now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

/* The request only sits in the client's buffer until the flush sends it. Nonzero reports failure,
   as in the other callbacks. */
static int wl_key(void* data, uint32_t evdev, int down) {
  struct link* l = data;
  zwp_virtual_keyboard_v1_key(
      l->keyboard, now_ms(), evdev,
      down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
  return wl_display_flush(l->display) < 0;
}

/* Modifier state travels in a request of its own, apart from the key events, which is why this
   backend fills the hook that the X11 one leaves NULL. */
static int wl_modifiers(void* data, uint32_t depressed, uint32_t latched, uint32_t locked,
                        uint32_t group) {
  struct link* l = data;
  zwp_virtual_keyboard_v1_modifiers(l->keyboard, depressed, latched, locked, group);
  return wl_display_flush(l->display) < 0;
}

/* Returns once the compositor has processed every request sent before it, where a flush only hands
   them over. */
static int wl_sync(void* data) { return wl_display_roundtrip(((struct link*)data)->display) < 0; }

static int upload_keymap(struct zwp_virtual_keyboard_v1* keyboard, struct xkb_keymap* keymap) {
  char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
  if (!text) return 1;
  /* The terminating NUL is part of what is shared: a text of 10 characters is sent as size 11. */
  size_t size = strlen(text) + 1;
  int fd = memfd_create("test-keyboard-keymap", MFD_CLOEXEC);
  int failed = fd < 0 || write(fd, text, size) != (ssize_t)size;
  if (!failed) zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, size);
  /* libwayland duplicates the descriptor when it queues the request, so closing ours does not
     disturb the upload. */
  if (fd >= 0) close(fd);
  free(text);
  return failed;
}

int main(int argc, char** argv) {
  struct wl_display* display = wl_display_connect(NULL);
  if (!display) {
    fprintf(stderr, "wayland test keyboard: cannot connect to the compositor in WAYLAND_DISPLAY\n");
    return 2;
  }
  struct globals g = {NULL, NULL};
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, &g);
  /* The globals are announced in reply to get_registry; without this wait both members would still
     be NULL at the check below. */
  wl_display_roundtrip(display);
  if (!g.seat || !g.manager) {
    fprintf(stderr, "wayland test keyboard: the compositor offers no %s\n",
            g.seat ? "virtual keyboard manager" : "seat");
    return 2;
  }
  struct xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  struct xkb_keymap* keymap =
      context ? key_commands_keymap(context, argc > 1 ? argv[1] : NULL) : NULL;
  struct link l = {display,
                   zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(g.manager, g.seat)};
  /* The keymap has to be in place before the first key, since the protocol treats a key without
     one as an error. The roundtrip brings any refusal by the compositor to light here instead of
     in the middle of a test. */
  if (!keymap || upload_keymap(l.keyboard, keymap) || wl_display_roundtrip(display) < 0) {
    fprintf(stderr, "wayland test keyboard: cannot upload the evdev/us keymap\n");
    return 2;
  }
  struct key_backend backend = {&l, wl_key, wl_modifiers, wl_sync};
  int status = key_commands_run(keymap, &backend);
  zwp_virtual_keyboard_v1_destroy(l.keyboard);
  /* Makes sure the compositor has handled the destroy request before the connection closes. */
  wl_display_roundtrip(display);
  xkb_keymap_unref(keymap);
  xkb_context_unref(context);
  wl_display_disconnect(display);
  return status;
}
