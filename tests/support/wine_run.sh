#!/usr/bin/env bash
# wine_run.sh WINE_DIR PROGRAM.exe [ARGS...]: runs a program of the Windows build under wine64 in a
# Wine prefix of its own, so that runs side by side share nothing (registry, %USERPROFILE%, Wine
# server) and leave nothing behind.
#
# A base prefix is made once under WINE_DIR (wineboot, about 7 s) and reused; each run gets a
# private prefix beside it that shares the base's C:\windows and program folders and has its own
# registry copy and a profile folder of its own, empty but for Temp (%USERPROFILE%, what the
# program takes as its home).
# The run's Wine server and whatever it left running are ended with it. A Wine that does not come
# up ends the run with status 75 (tests/support/desktop_unavailable.h), the status the desktop
# tests' retry runs again; any other status is the program's own.
#
# Wine's ANSI code page follows LANG: runs use C.UTF-8 (code page 1252), so that nothing can lean
# on a Japanese ANSI code page; TSUMIKI_WINE_LANG=ja_JP.UTF-8 gives 932.
set -uo pipefail
wine_dir=${1:?usage: wine_run.sh WINE_DIR PROGRAM.exe [ARGS...]}
shift
unavailable() {
  echo "test desktop did not come up: $*" >&2
  exit 75
}

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
[ -x "$wine" ] || unavailable "wine64 not found (bash scripts/install-deps installs it)"
command -v wineserver >/dev/null || unavailable "wineserver not found"
unset LC_ALL LC_CTYPE LC_MESSAGES LANGUAGE DISPLAY WAYLAND_DISPLAY
export LANG=${TSUMIKI_WINE_LANG:-C.UTF-8}
export WINEDEBUG=-all
# No Mono or Gecko: nothing of ours needs them and their installers would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$wine_dir" || unavailable "cannot make $wine_dir"
wine_dir=$(cd "$wine_dir" && pwd)
base=$wine_dir/base

# The base prefix, made by the first run that needs it (the others wait on the lock).
{
  flock 9
  if [ ! -f "$base/.tsumiki-ready" ]; then
    booted=false
    for try in 1 2 3; do
      rm -rf "$base"
      if WINEPREFIX=$base timeout 120 wineboot -i >"$wine_dir/wineboot.log" 2>&1; then
        booted=true
        break
      fi
      WINEPREFIX=$base wineserver -k 2>/dev/null
      echo "wine_run.sh: wineboot of $base failed (try $try of 3)" >&2
    done
    $booted || unavailable "wineboot of $base failed (see $wine_dir/wineboot.log)"
    # A crash prints its report instead of opening winedbg's window.
    WINEPREFIX=$base timeout 60 "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog \
      /t REG_DWORD /d 0 /f >>"$wine_dir/wineboot.log" 2>&1
    WINEPREFIX=$base wineserver -w
    [ -d "$base/drive_c/windows" ] || unavailable "wineboot left no $base/drive_c/windows"
    touch "$base/.tsumiki-ready"
  fi
} 9>"$wine_dir/base.lock"

mkdir -p "$wine_dir/runs"
run=$(mktemp -d "$wine_dir/runs/run.XXXXXX") || unavailable "cannot make a prefix in $wine_dir/runs"
finish() {
  WINEPREFIX=$run wineserver -k 2>/dev/null
  rm -rf "$run"
}
trap 'finish; exit 143' TERM INT
cp "$base"/*.reg "$base"/.update-timestamp "$run"/ || { finish; unavailable "cannot copy $base"; }
mkdir -p "$run/dosdevices" "$run/drive_c/users/$(id -un)/Temp"
ln -s ../drive_c "$run/dosdevices/c:"
ln -s / "$run/dosdevices/z:"
for entry in "$base"/drive_c/*; do
  name=$(basename "$entry")
  [ "$name" = users ] || ln -s "$entry" "$run/drive_c/$name"
done
ln -s "$base/drive_c/users/Public" "$run/drive_c/users/Public"

WINEPREFIX=$run "$wine" "$@"
status=$?
finish
exit $status
