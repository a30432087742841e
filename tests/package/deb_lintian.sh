#!/usr/bin/env bash
# The Debian package as Debian's own checker sees it: built by CPack from this build, lintian
# finds no error and no warning, and the fields a user and Debian's tools read are right (a
# Maintainer with a real mail host, the font and dictionaries recommended, the licence in the
# copyright file, a changelog whose newest entry is the package's version, no ldconfig call).
# usage: deb_lintian.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v lintian >/dev/null || { echo "lintian is not installed" >&2; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(tail -5 "$work/cpack.log")"
deb=$(ls "$work"/deb/tsumikifude_*.deb)

# Fails on its own errors too (a package it cannot read), not only on what it finds.
if ! lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian.out" 2>&1 ||
  grep -q '^[EW]: ' "$work/lintian.out"; then
  cat "$work/lintian.out" >&2
  fail "lintian: $(grep -c '^[EW]: ' "$work/lintian.out") errors and warnings"
fi

field() { dpkg-deb -f "$deb" "$1"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[^=]*=//p' "$build/CMakeCache.txt")
case $(field Version) in
  "$version"-[0-9]*) ;;
  *) fail "Version $(field Version) is not the project's $version with a Debian revision" ;;
esac
maintainer=$(field Maintainer)
[[ $maintainer =~ ^[^\<\>@]+\ \<[^@\ ]+@[a-z0-9-]+(\.[a-z0-9-]+)*\.[a-z]{2,}\>$ ]] ||
  fail "Maintainer is no name and mail: $maintainer"
case $maintainer in *@localhost* | *example.* | *.invalid* | *.local\>) fail "Maintainer $maintainer" ;; esac
recommends=$(field Recommends)
echo "$recommends" | grep -q '\bskkdic\b' || fail "Recommends lacks skkdic: $recommends"
echo "$recommends" | tr ',' '\n' | grep -q 'fonts-noto-cjk *| *fonts-vlgothic' ||
  fail "Recommends no Japanese font: $recommends"
dpkg-deb -e "$deb" "$work/control"
for script in preinst postinst prerm postrm; do
  [ ! -e "$work/control/$script" ] || fail "the package has a $script: $(cat "$work/control/$script")"
done

dpkg-deb -x "$deb" "$work/tree"
doc=$work/tree/usr/share/doc/tsumikifude
[ -f "$doc/copyright" ] || fail "no usr/share/doc/tsumikifude/copyright"
head -1 "$doc/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format: $(head -1 "$doc/copyright")"
grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$source/LICENSE")" "$doc/copyright" ||
  fail "the copyright file names other holders than LICENSE"
# The licence text, its continuation lines taken back to LICENSE's form.
sed -n '/^License: Expat$/,$p' "$doc/copyright" | tail -n +2 | sed 's/^ //; s/^\.$//' \
  >"$work/licence"
sed '1,/^Copyright (c)/d' "$source/LICENSE" | sed '/./,$!d' >"$work/expected"
diff "$work/expected" "$work/licence" >&2 || fail "the copyright file's licence is not LICENSE's"

[ -f "$doc/changelog.Debian.gz" ] || fail "no usr/share/doc/tsumikifude/changelog.Debian.gz"
newest=$(zcat "$doc/changelog.Debian.gz" | head -1)
[[ $newest =~ ^tsumikifude\ \(([^\)]+)\)\  ]] || fail "changelog's first line: $newest"
[ "${BASH_REMATCH[1]}" = "$(field Version)" ] ||
  fail "the changelog's newest entry is ${BASH_REMATCH[1]}, the package $(field Version)"
zcat "$doc/changelog.Debian.gz" | grep -m1 '^ -- ' | grep -qF " -- $maintainer  " ||
  fail "the changelog is not signed by the Maintainer $maintainer"
echo "lintian: no error or warning; $(field Package) $(field Version), $maintainer"
