#!/usr/bin/env bash
# The Debian package as a user gets it: built by CPack from this build, installed with apt into
# a fresh Debian 12 root (debootstrap minbase), where the installed sample is checked and the
# installed tsumikifude starts under Xvfb for a user whose configuration is in ~/.config, grabs
# the keyboard, and ends cleanly on SIGTERM. Needs root and the Debian mirror.
# The debootstrap tarball and apt's downloaded packages are kept in BUILD_DIR/package-cache.
# usage: deb_in_fresh_root.sh BUILD_DIR GRAB_PROBE
set -euo pipefail
build=$(cd "$1" && pwd)
probe=$2
[ "$(id -u)" -eq 0 ] || { echo "needs root (debootstrap, chroot)" >&2; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $(date +%T) $*"; }

cache=$build/package-cache
mkdir -p "$cache/archives/partial"
work=$(mktemp -d /var/tmp/tsumikifude-deb.XXXXXX)
trap 'rm -rf --one-file-system "$work"' EXIT
# The machine's own Debian mirror, from either form of apt's sources (a machine may have only one).
mirror=$({ cat /etc/apt/sources.list.d/*.sources 2>/dev/null || true; } |
  sed -n 's/^URIs: *\([^ ]*debian\)$/\1/p' | head -1)
[ -n "$mirror" ] ||
  mirror=$(awk '$1 == "deb" && $3 == "bookworm" { print $2; exit }' /etc/apt/sources.list 2>/dev/null ||
    true)
mirror=${mirror:-http://deb.debian.org/debian}

step "package"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" ||
  fail "cpack: $(tail -5 "$work/cpack.log")"
deb=$(ls "$work"/deb/tsumikifude_*.deb)
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tsumikifude ] || fail "package name $(field Package)"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[^=]*=//p' "$build/CMakeCache.txt")
case $(field Version) in "$version"-*) ;; *) fail "version $(field Version), the project's is $version" ;; esac
field Depends | grep -q "libwxgtk3.2" || fail "Depends lacks the toolkit: $(field Depends)"
# The rest of the fields are package.lintian's.

step "fresh Debian 12 root ($mirror)"
tarball=$cache/bookworm-minbase.tgz
if [ ! -s "$tarball" ]; then
  timeout 600 debootstrap --variant=minbase --make-tarball="$tarball.part" bookworm \
    "$work/tarball" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    fail "debootstrap --make-tarball: $(tail -3 "$work/debootstrap.log")"
  mv "$tarball.part" "$tarball"
fi
root=$work/root
timeout 600 debootstrap --variant=minbase --unpack-tarball="$tarball" bookworm "$root" \
  "$mirror" >"$work/debootstrap.log" 2>&1 || fail "debootstrap: $(tail -3 "$work/debootstrap.log")"
cp "$deb" "$root/tmp/"
cp "$probe" "$root/tmp/grab_probe"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true

# Everything mounted below goes with this private mount namespace.
unshare --mount --propagation private bash -euo pipefail -s "$root" "$cache" "$(basename "$deb")" \
  >"$work/inside.log" 2>&1 <<'INSIDE' || inside=$?
root=$1 cache=$2 deb=$3
out=$root/tmp  # what the commands inside print, read from outside
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $(date +%T) $*"; }
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount -t tmpfs tmpfs "$root/dev/shm"
mount --bind "$cache/archives" "$root/var/cache/apt/archives"
# No service of the packages installed is started inside the root.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

step "apt-get install ./$deb"
export DEBIAN_FRONTEND=noninteractive
timeout 300 chroot "$root" apt-get -q update || fail "apt-get update"
# The package pulls its libraries in; skkdic is what it recommends, xvfb is the test's display.
timeout 600 chroot "$root" apt-get install -y -q --no-install-recommends "/tmp/$deb" skkdic xvfb ||
  fail "apt-get install"
in_root dpkg -s tsumikifude | grep -q "^Status: install ok installed" || fail "not installed"

step "the installed samples"
sample=/usr/share/tsumikifude/tsumikifude.xml
in_root bash -c 'tsumiki-replay --check /usr/share/tsumikifude/*.xml' >$out/check.out 2>&1 ||
  { cat $out/check.out; fail "tsumiki-replay --check /usr/share/tsumikifude/*.xml"; }
cat $out/check.out
[ "$(grep -c ': no warnings$' $out/check.out)" -eq 3 ] || fail "not a summary for each sample"
# Kana mode, かんじ, the first candidate from Debian's SKK-JISYO.L.
printf 'press 14\npress 54\npress 59\npress 44\npress c0\npress 20\npress 41\n' >"$root/tmp/events"
in_root HOME=/tmp tsumiki-replay "$sample" /tmp/events >$out/replay.out 2>&1 ||
  fail "replay: $(head $out/replay.out)"
grep -qx "type 漢字" $out/replay.out || fail "the installed sample typed: $(grep -v label $out/replay.out | head)"

step "tsumikifude under Xvfb for a user"
in_root useradd --create-home --uid 1000 typist
in_root install -d -o typist -g typist -m 700 /run/user/1000
in_root install -d -o typist -g typist /home/typist/.config/tsumikifude
# The sample with a learning file of its own: its save at the end shows that this file was read.
sed 's|<learningdictionary href="[^"]*"|<learningdictionary href="~/.config/tsumikifude/learnt.txt"|' \
  "$root$sample" >"$root/home/typist/.config/tsumikifude/tsumikifude.xml"
grep -q "learnt.txt" "$root/home/typist/.config/tsumikifude/tsumikifude.xml" || fail "sed"
in_root chown typist:typist /home/typist/.config/tsumikifude/tsumikifude.xml
mkdir -p "$root/tmp/.X11-unix" && chmod 1777 "$root/tmp/.X11-unix"
exec 3>"$root/tmp/display"
chroot "$root" Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 >$out/xvfb.log 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$root/tmp/display" ] && break; sleep 0.1; done
display=$(cat "$root/tmp/display")
[ -n "$display" ] || { cat $out/xvfb.log; exit 75; }  # the test desktop did not come up
in_root DISPLAY=":$display" /tmp/grab_probe 1 >/dev/null &&
  fail "the keyboards are held before the program runs: the probe proves nothing"
chroot --userspec=typist:typist "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/home/typist \
  USER=typist XDG_RUNTIME_DIR=/run/user/1000 DISPLAY=":$display" LANG=C.UTF-8 \
  tsumikifude >$out/program.out 2>&1 &
program=$!
block=$root/run/user/1000/tsumikifudeinputpilotsharedblk
in_root DISPLAY=":$display" /tmp/grab_probe 30 ||
  { cat $out/program.out; kill $xvfb; fail "tsumikifude did not grab the keyboard"; }
[ -e "$block" ] || fail "InputPilot's block is missing while the program runs"
kill -0 $program 2>/dev/null || { cat $out/program.out; fail "tsumikifude ended by itself"; }
kill -TERM $program
status=0
for _ in $(seq 100); do kill -0 $program 2>/dev/null || break; sleep 0.1; done
kill -0 $program 2>/dev/null && { kill -KILL $program; fail "no end within 10 s of SIGTERM"; }
wait $program || status=$?
kill $xvfb
cat $out/program.out
[ $status -eq 0 ] || fail "tsumikifude ended with status $status on SIGTERM"
[ ! -e "$block" ] || fail "InputPilot's block is left behind"
[ -s "$root/home/typist/.config/tsumikifude/learnt.txt" ] ||
  fail "the configuration in ~/.config was not the one read, or its learning file was not saved"
! grep -i "^tsumiki.*\(cannot\|error\)" "$out/program.out" || fail "complaints on stderr"
step "done"
INSIDE
if [ "${inside:-0}" -ne 0 ]; then
  cat "$work/inside.log" >&2
  [ "$inside" -eq 75 ] && exit 75  # the root's X server did not come up
  fail "inside the fresh root"
fi
grep "^==" "$work/inside.log"
echo "the package installs into a fresh Debian 12 root and runs there"
