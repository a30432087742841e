#!/bin/sh
# The shell side of a test desktop: requests through harness.sh reach the field and the
# keyboard, the command's exit status is the session's, a field that cannot come up ends the
# session with 75, and nothing of the desktop is left afterwards.
# usage: session_test.sh SESSION-PROGRAM
session=$1
fail() { echo "session_test: $*" >&2; exit 1; }
SESSION_TEST_ROOT=$(mktemp)
export SESSION_TEST_ROOT
trap 'rm -f "$SESSION_TEST_ROOT"' EXIT

# shellcheck disable=SC2016
"$session" --wayland -- sh -c '
  . "$TSUMIKI_HARNESS_SH"
  echo "$TSUMIKI_HARNESS_ROOT" > "$SESSION_TEST_ROOT"
  harness field gtk3-text-input || exit 75
  harness key type ab >/dev/null && harness wait-text 5000 ab || exit 11
  harness key chord Control_L a >/dev/null && harness key type x >/dev/null || exit 12
  harness wait-text 5000 x || exit 13
  [ "$(harness text)" = x ] || exit 14
  harness wait-text 100 y 2>/dev/null && exit 15
  harness key tap NoSuchKeysym 2>/dev/null && exit 16
  [ "$(harness im)" = keyboard-us ] || exit 17
  exit 3'
status=$?
[ "$status" -eq 75 ] && exit 75
[ "$status" -eq 3 ] || fail "the requests failed at step $status (see above)"
root=$(cat "$SESSION_TEST_ROOT")
[ -n "$root" ] && [ ! -e "$root" ] || fail "the desktop's folder $root is still there"

"$session" --x11 -- sh -c '. "$TSUMIKI_HARNESS_SH"; harness field no-such-field; exit 0' \
  2>/dev/null
status=$?
[ "$status" -eq 75 ] || fail "a field that cannot come up ended the session with $status, not 75"
echo "session_test: ok"
