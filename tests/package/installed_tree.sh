#!/usr/bin/env bash
# An installed tree stands on its own: `cmake --install` into a scratch prefix, the prefix
# moved elsewhere, and then, with the source and build folders hidden in a mount namespace of
# its own, the installed programs find their libraries and read the installed samples.
# usage: installed_tree.sh BUILD_DIR SOURCE_DIR PRIVATE_LIBDIR
set -euo pipefail
build=$1
source=$2
private=$3  # Keywarden's and InputPilot's folder, relative to the prefix
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$scratch/installed" >/dev/null
for file in bin/tsumikifude bin/tsumiki-replay bin/tsumiki-dict \
  "$private/libkeywarden.so" "$private/keywarden-guard" "$private/libinputpilot.so" \
  share/locale/ja/LC_MESSAGES/Tsumiki.mo share/tsumikifude/tsumikifude.xml \
  share/tsumikifude/qwerty.xml share/tsumikifude/replay/demo.xml \
  share/applications/tsumikifude.desktop share/icons/hicolor/48x48/apps/tsumikifude.png \
  share/man/man1/tsumikifude.1.gz share/man/man1/tsumiki-replay.1.gz share/man/man1/tsumiki-dict.1.gz \
  share/doc/tsumikifude/copyright share/doc/tsumikifude/changelog.Debian.gz; do
  [ -s "$scratch/installed/$file" ] || fail "$file is not installed"
done
# The installed samples' notes name the files an installed program uses.
for sample in "$scratch"/installed/share/tsumikifude/*.xml; do
  ! grep -n "build/bin\|beside the program\|written when" "$sample" ||
    fail "$(basename "$sample") speaks of the build tree"
done
grep -q "~/.local/share/tsumikifude/tsumikifude-learning.txt, saved while" \
  "$scratch/installed/share/tsumikifude/tsumikifude.xml" ||
  fail "the installed kana sample does not say where its learning file is"
# The fcitx5 addon, when the build has one, in fcitx5's own folders.
if [ -e "$build/lib/fcitx5/libtsumikifude.so" ]; then
  find "$scratch/installed/lib" -path "*/fcitx5/libtsumikifude.so" | grep -q . ||
    fail "the fcitx5 addon's library is not installed"
  [ -s "$scratch/installed/share/fcitx5/addon/tsumikifude.conf" ] ||
    fail "the fcitx5 addon's file is not installed"
fi
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$scratch/installed/share/applications/tsumikifude.desktop" ||
    fail "the desktop entry is not valid"
fi
# Nothing may point back into the build: a prefix that moves still works.
mv "$scratch/installed" "$scratch/moved"
prefix=$scratch/moved
# What the build tree's replay of the demonstration prints, to compare with the installed one.
"$build/bin/tsumiki-replay" "$source/sample/replay/demo.xml" "$source/sample/replay/demo.events" \
  >"$scratch/expected-demo"

if ! unshare --mount true 2>/dev/null; then
  echo "no mount namespace here (needs root): the build tree cannot be hidden" >&2
  exit 77
fi
mkdir -p "$scratch/home"
unshare --mount --propagation private bash -euo pipefail -s "$prefix" "$source" "$build" \
  "$scratch" "$private" <<'INSIDE'
prefix=$1 source=$2 build=$3 scratch=$4 private=$5
fail() { echo "FAIL: $*" >&2; exit 1; }
mount -t tmpfs none "$source"
case $build in "$source"/*) ;; *) mount -t tmpfs none "$build" ;; esac
[ ! -e "$build/bin/tsumiki-replay" ] || fail "the build tree is still visible"
export HOME=$scratch/home

ldd "$prefix/bin/tsumikifude" >"$scratch/ldd"
! grep -q "not found" "$scratch/ldd" || fail "unresolved libraries: $(grep 'not found' "$scratch/ldd")"
grep -q "$prefix/bin/../$private/libkeywarden.so" "$scratch/ldd" ||
  fail "Keywarden is not taken from the installed tree: $(cat "$scratch/ldd")"
for program in tsumikifude tsumiki-replay tsumiki-dict; do
  [ "$("$prefix/bin/$program" --version)" = "$program 0.1.0" ] ||
    fail "$program --version: $("$prefix/bin/$program" --version 2>&1)"
done

# The kana sample as installed: Caps Lock to the kana table, T types か into the headword.
printf 'press 14\npress 54\n' |
  "$prefix/bin/tsumiki-replay" "$prefix/share/tsumikifude/tsumikifude.xml" >"$scratch/kana" 2>/dev/null
grep -q "table=kana headword=か " "$scratch/kana" || fail "the installed sample: $(head -3 "$scratch/kana")"
# A conversion through Debian's SKK-JISYO.L, learnt into the user's data folder, which the first
# save creates.
if [ -r /usr/share/skk/SKK-JISYO.L ]; then
  printf 'press 14\npress 54\npress 59\npress 44\npress c0\npress 20\npress 41\n' |
    "$prefix/bin/tsumiki-replay" "$prefix/share/tsumikifude/tsumikifude.xml" >"$scratch/kanji"
  grep -qx "type 漢字" "$scratch/kanji" || fail "no 漢字 from SKK-JISYO.L: $(grep -v label "$scratch/kanji" | head)"
  learnt=$HOME/.local/share/tsumikifude/tsumikifude-learning.txt
  [ -s "$learnt" ] || fail "nothing learnt in $learnt"
  iconv -f CP932 -t UTF-8 "$learnt" | grep -q "^かんじ /漢字" ||
    fail "the learning file: $(iconv -f CP932 -t UTF-8 "$learnt")"
fi
"$prefix/bin/tsumiki-replay" "$prefix/share/tsumikifude/replay/demo.xml" \
  "$prefix/share/tsumikifude/replay/demo.events" >"$scratch/installed-demo"
cmp -s "$scratch/installed-demo" "$scratch/expected-demo" ||
  fail "the installed demonstration replays differently: $(diff "$scratch/expected-demo" "$scratch/installed-demo" | head)"
INSIDE
echo "installed tree works on its own"
