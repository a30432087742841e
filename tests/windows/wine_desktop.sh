#!/usr/bin/env bash
# Runs one Windows test program under wine on a private Xvfb with a private WINEPREFIX:
#   wine_desktop.sh PROGRAM.exe [ARGUMENTS...]
# Exit status 75 when Xvfb or wine did not come up (retry_desktop.sh runs it again then);
# otherwise the program's own status.
set -u
unavailable() {
  echo "test desktop did not come up: $*" >&2
  exit 75
}
wine=$(command -v wine || command -v wine64 || echo /usr/lib/wine/wine64)
[ -x "$wine" ] || unavailable "wine is not installed"
command -v Xvfb >/dev/null || unavailable "Xvfb is not installed"
command -v xdotool >/dev/null || unavailable "xdotool is not installed"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tsumiki-wine.XXXXXX")
xvfb=
cleanup() {
  WINEPREFIX=$scratch/prefix wineserver -k >/dev/null 2>&1
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1024x768x24 3>"$scratch/display" \
  >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 200); do
  [ -s "$scratch/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
number=$(head -n1 "$scratch/display" 2>/dev/null)
[ -n "$number" ] || unavailable "Xvfb did not start"

export DISPLAY=:$number WINEPREFIX=$scratch/prefix WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
export TSUMIKI_XDOTOOL=$(command -v xdotool) TSUMIKI_WINE_SCRATCH=$scratch
timeout 120 "$wine" wineboot -i >/dev/null 2>&1 || unavailable "wineboot -i failed"
# A crash must not open winedbg's dialog, which would take the keyboard focus.
"$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
  >/dev/null 2>&1 || unavailable "cannot write the prefix's registry"
"$wine" "$@"
