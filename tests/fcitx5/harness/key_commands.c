/*
 * Reads keyboard commands from stdin, turns them into key events through a backend and answers
 * each with one line. key_commands_run() hands a line to run_line(), which finds keycodes in the
 * keymap and passes presses and releases to send_key(). That function keeps the table of held keys
 * and the xkb state, which decide whether a tap needs Shift, what modifier state the backend is
 * told and which keys are released at the end. Failures travel back as an error text, with NULL
 * for success.
 */
#include "key_commands.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { max_keys = 768 };

/* down[] is indexed by evdev code, not by xkb keycode. first_sent is 0 until the current command
   sends an event, while pace_ms outlasts the command that set it. */
struct keyboard {
  struct xkb_keymap* keymap;
  struct xkb_state* state;
  const struct key_backend* backend;
  unsigned char down[max_keys];
  int64_t first_sent;
  long pace_ms;
};

static int64_t now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

struct xkb_keymap* key_commands_keymap(struct xkb_context* context, const char* options) {
  /* NULL options become an empty string, because libxkbcommon takes NULL to mean its own defaults,
     which the environment can set. */
  struct xkb_rule_names names = {"evdev", "pc105", "us", "", options ? options : ""};
  return xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
}

/* The xkb keycode (evdev + 8) and level producing `sym` on layout 0, level 0 first. */
static int find_keysym(struct xkb_keymap* keymap, xkb_keysym_t sym, xkb_keycode_t* code,
                       int* level) {
  /* The level is the outer loop so that a key typing the symbol without Shift wins over a shifted
     one, even if the shifted one has a lower keycode. */
  for (int want = 0; want < 2; ++want) {
    for (xkb_keycode_t kc = xkb_keymap_min_keycode(keymap); kc <= xkb_keymap_max_keycode(keymap);
         ++kc) {
      const xkb_keysym_t* syms = NULL;
      int n = xkb_keymap_key_get_syms_by_level(keymap, kc, 0, want, &syms);
      if (n == 1 && syms[0] == sym) {
        *code = kc;
        *level = want;
        return 1;
      }
    }
  }
  return 0;
}

static int send_key(struct keyboard* k, xkb_keycode_t code, int down) {
  /* A keycode below 8 wraps to a huge unsigned value, which the bound below refuses before it can
     index down[]. */
  uint32_t evdev = code - 8;
  if (evdev >= max_keys) return 1;
  if (!k->first_sent) k->first_sent = now_ns();
  if (k->backend->key(k->backend->data, evdev, down)) return 1;
  if (k->pace_ms) {
    /* The sync comes before the sleep, so the pause starts after the server has handled the event.
       A pace of 250 gives 0 s and 250000000 ns. */
    if (k->backend->sync(k->backend->data)) return 1;
    struct timespec pause = {k->pace_ms / 1000, (k->pace_ms % 1000) * 1000000};
    nanosleep(&pause, NULL);
  }
  k->down[evdev] = (unsigned char)down;
  enum xkb_state_component changed =
      xkb_state_update_key(k->state, code, down ? XKB_KEY_DOWN : XKB_KEY_UP);
  /* The update returns the parts of the state that changed, so an ordinary letter sends no
     modifier state, while Shift does, after its own key event. */
  if (changed && k->backend->modifiers) {
    return k->backend->modifiers(k->backend->data,
                                 xkb_state_serialize_mods(k->state, XKB_STATE_MODS_DEPRESSED),
                                 xkb_state_serialize_mods(k->state, XKB_STATE_MODS_LATCHED),
                                 xkb_state_serialize_mods(k->state, XKB_STATE_MODS_LOCKED),
                                 xkb_state_serialize_layout(k->state, XKB_STATE_LAYOUT_EFFECTIVE));
  }
  return 0;
}

/* KEY of a command as keycode and level; an error text on failure. */
static const char* parse_key(struct keyboard* k, const char* word, xkb_keycode_t* code,
                             int* level) {
  *level = 0;
  if (word[0] == '#') {
    char* end = NULL;
    long evdev = strtol(word + 1, &end, 10);
    /* "#30" gives keycode 38. A bare "#", trailing letters, 0 and 768 are refused. The level stays
       0, so a key given by number never gets an added Shift. */
    if (!*(word + 1) || *end || evdev <= 0 || evdev >= max_keys) return "bad evdev code";
    *code = (xkb_keycode_t)evdev + 8;
    return NULL;
  }
  xkb_keysym_t sym = xkb_keysym_from_name(word, XKB_KEYSYM_NO_FLAGS);
  if (sym == XKB_KEY_NoSymbol) return "unknown keysym";
  if (!find_keysym(k->keymap, sym, code, level)) return "no key of the us layout types it";
  return NULL;
}

static const char* tap_with_level(struct keyboard* k, xkb_keycode_t code, int level) {
  xkb_keycode_t shift = 50; /* Shift_L */
  /* Tapping A with Shift_L up sends Shift down, key down, key up, Shift up. If an earlier command
     holds Shift_L, only the key's two events are sent and Shift stays held. */
  int shifted = level == 1 && !k->down[shift - 8];
  if ((shifted && send_key(k, shift, 1)) || send_key(k, code, 1) || send_key(k, code, 0) ||
      (shifted && send_key(k, shift, 0)))
    return "the display server refused the key";
  return NULL;
}

static const char* run_line(struct keyboard* k, char* line) {
  char* rest = strchr(line, ' ');
  if (rest) *rest++ = '\0';
  const char* op = line;
  if (!strcmp(op, "type")) {
    /* Characters are sent as they are looked up, so those before an untypable one stay typed. A
       bare "type" sends nothing and succeeds. */
    for (const char* c = rest ? rest : ""; *c; ++c) {
      xkb_keysym_t sym = xkb_utf32_to_keysym((unsigned char)*c);
      xkb_keycode_t code;
      int level;
      /* Bytes from 0x80 up belong to multibyte UTF-8 characters, and without this check each would
         be looked up as a separate Latin-1 character. */
      if ((unsigned char)*c >= 0x80 || !find_keysym(k->keymap, sym, &code, &level))
        return "a character no key of the us layout types";
      const char* failed = tap_with_level(k, code, level);
      if (failed) return failed;
    }
    return NULL;
  }
  if (!rest || !*rest) return "a key is missing";
  if (!strcmp(op, "pace")) {
    char* end = NULL;
    long ms = strtol(rest, &end, 10);
    if (*end || ms < 0 || ms > 1000) return "pace takes milliseconds from 0 to 1000";
    k->pace_ms = ms;
    return NULL;
  }
  if (!strcmp(op, "chord")) {
    xkb_keycode_t codes[16];
    int n = 0;
    /* Every word is resolved before the first press, so an unknown key name leaves nothing held
       down. */
    for (char* word = strtok(rest, " "); word; word = strtok(NULL, " ")) {
      int level;
      if (n == 16) return "too many keys";
      const char* failed = parse_key(k, word, &codes[n++], &level);
      if (failed) return failed;
    }
    for (int i = 0; i < n; ++i)
      if (send_key(k, codes[i], 1)) return "the display server refused the key";
    for (int i = n - 1; i >= 0; --i)
      if (send_key(k, codes[i], 0)) return "the display server refused the key";
    return NULL;
  }
  xkb_keycode_t code;
  int level;
  const char* failed = parse_key(k, rest, &code, &level);
  if (failed) return failed;
  if (!strcmp(op, "tap")) return tap_with_level(k, code, level);
  if (!strcmp(op, "down") || !strcmp(op, "up")) {
    /* The level is not used here: "down A" presses the same key as "down a", and Shift needs its
       own command. */
    if (send_key(k, code, !strcmp(op, "down"))) return "the display server refused the key";
    return NULL;
  }
  return "unknown command (down, up, tap, chord, type, pace)";
}

int key_commands_run(struct xkb_keymap* keymap, const struct key_backend* backend) {
  struct keyboard k = {keymap, xkb_state_new(keymap), backend, {0}, 0, 0};
  char line[4096];
  int status = 0;
  /* Stdout to a pipe is normally block buffered, which would leave the other side waiting for an
     answer still in the buffer. */
  setvbuf(stdout, NULL, _IOLBF, 0);
  while (fgets(line, sizeof line, stdin)) {
    line[strcspn(line, "\r\n")] = '\0';
    if (!line[0]) continue;
    k.first_sent = 0;
    const char* failed = run_line(&k, line);
    /* Runs after a failed command too, since part of it may have been sent, and a lost server
       replaces the command's own error. */
    if (backend->sync(backend->data)) {
      printf("error the display server has gone\n");
      status = 1;
      break;
    }
    if (failed)
      printf("error %s\n", failed);
    else
      printf("ok %lld\n", (long long)(k.first_sent ? k.first_sent : now_ns()));
  }
  /* Skipped once the server has gone. send_key() takes xkb keycodes, hence the 8 added back, and a
     pace still set slows these releases too. */
  for (uint32_t evdev = 0; evdev < max_keys && !status; ++evdev)
    if (k.down[evdev]) send_key(&k, evdev + 8, 0);
  if (!status) backend->sync(backend->data);
  xkb_state_unref(k.state);
  return status;
}
