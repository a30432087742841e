#!/bin/sh
# Types a key sequence into a field on a headless Wayland desktop (sway + fcitx5, brought up
# here and torn down after) and prints what the field got.
#
# usage: wayland_demo.sh [--session PROGRAM] [--field KIND] [--im NAME]
#          [--addon-dir DIR]... [--data-dir DIR]... [--addon NAME]...
#          [--config-file REL=PATH]... [--fcitx5-env NAME=VALUE]... -- KEY-COMMAND...
#   KEY-COMMAND: a test keyboard command, e.g. "type kanji" "tap space" "chord Control_L s"
#   --im NAME: the input method that is on (after keyboard-us in the profile)
#   --field KIND: gtk3-text-input (default), gtk3 or qt5 (field.sh)
#   --session: tsumiki-fcitx5-session (default: build/bin of this checkout)
# Output: "preedit seen: …" (tab-separated) and "field got: TEXT" on stdout. Exit status 0,
# 1 when a key command or the session failed, 75 when the desktop did not come up.
here=$(cd "$(dirname "$0")" && pwd)
session=${TSUMIKI_FCITX5_SESSION:-$here/../../../build/bin/tsumiki-fcitx5-session}
field=gtk3-text-input
set --  "$@" ---end---
options=
while [ "$1" != ---end--- ] && [ "$1" != -- ]; do
  case "$1" in
    --session) session=$2; shift 2 ;;
    --field) field=$2; shift 2 ;;
    --im) options="$options --im $2 --default-im $2"; shift 2 ;;
    --addon-dir | --data-dir | --addon | --config-file | --fcitx5-env)
      [ "$2" = ---end--- ] && { echo "wayland_demo: $1 needs a value" >&2; exit 2; }
      options="$options $1 $2"; shift 2 ;;
    *) echo "wayland_demo: unknown option $1 (see the head of $0)" >&2; exit 2 ;;
  esac
done
[ "$1" = -- ] && shift
if [ ! -x "$session" ]; then
  echo "wayland_demo: $session is not built (cmake --build --preset dev)" >&2
  exit 1
fi
# Word splitting of $options is wanted: no value of ours holds a space.
# shellcheck disable=SC2086,SC2016
exec "$session" --wayland $options -- sh -c '
  field=$1; shift
  . "$TSUMIKI_HARNESS_SH"
  harness field "$field" || exit 75
  while [ "$1" != ---end--- ]; do
    harness key "$1" > /dev/null || exit 1
    shift
  done
  got=$(harness settle 300) || exit 1
  echo "preedit seen: $(harness preedits)"
  echo "field got: $got"' wayland_demo "$field" "$@"
