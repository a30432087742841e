#!/usr/bin/env bash
# The X11 program started while fcitx5 runs: with the TsumikiFude addon loaded there it says
# what to do (standard error and a box) and starts nothing; beside a fcitx5 without the addon
# it starts as usual.
# usage: x11_program_beside_addon.sh TSUMIKI_FCITX5_SESSION BUILD_DIR
set -uo pipefail
session=$1
build=$2

# Runs in the desktop's environment (DISPLAY, the session bus, a runtime folder of its own).
# shellcheck disable=SC2016
program_run='
  program=$1 expect=$2
  out=$(mktemp)
  trap "rm -f $out" EXIT
  "$program" >"$out" 2>&1 &
  pid=$!
  fail() { echo "FAIL: $*"; cat "$out"; kill -KILL $pid 2>/dev/null; exit 1; }
  block=$XDG_RUNTIME_DIR/tsumikifudeinputpilotsharedblk
  if [ "$expect" = refused ]; then
    for _ in $(seq 100); do grep -q "inside fcitx5" "$out" && break; sleep 0.1; done
    grep -q "^tsumikifude: TsumikiFude already runs inside fcitx5 in this session (its addon).*turn the addon off" "$out" ||
      fail "no word of the addon"
    for _ in $(seq 100); do xwininfo -root -tree | grep -q "\"Error\"" && break; sleep 0.1; done
    xwininfo -root -tree | grep -q "\"Error\"" || fail "no box for a person without a terminal"
    [ ! -e "$block" ] || fail "it started anyway"
    kill -TERM $pid
    wait $pid
    [ $? -eq 143 ] || fail "the box did not end on SIGTERM"
  else
    for _ in $(seq 200); do [ -e "$block" ] && break; sleep 0.1; done
    [ -e "$block" ] || fail "it did not start"
    ! grep -q "fcitx5" "$out" || fail "a word of fcitx5 without the addon"
    kill -TERM $pid
    wait $pid || fail "status $? on SIGTERM"
  fi
  echo "ok: $expect"
'

"$session" --x11 --addon-dir "$build/lib/fcitx5" --data-dir "$build/share" --addon tsumikifude \
  -- bash -c "$program_run" bash "$build/bin/tsumikifude" refused || exit $?
"$session" --x11 -- bash -c "$program_run" bash "$build/bin/tsumikifude" started || exit $?
