#!/usr/bin/env bash
# run_case.sh REPLAY CASE_DIR [FILE...]: runs one golden case through tsumiki-replay in a
# scratch copy of CASE_DIR (with --appdir set to it, so messages name "config.xml" and href
# values resolve to files beside it) and compares what it leaves. Every file but config.xml
# is optional:
#   options             options given before config.xml (e.g. --check), and the files they name
#   events              the key events; a case without it gives config.xml alone
#   expected            standard output, compared exactly
#   expected-stderr     standard error (without it, any standard error fails the case)
#   expected-status     the exit status (0 without it)
#   NAME.utf8           given to the session as the file NAME in Shift_JIS (a learning file
#                       left by an earlier session)
#   expected-NAME.utf8  the file NAME the session writes (Shift_JIS), compared in UTF-8
# Each FILE is linked beside the copy (large dictionaries). Messages that name a file under
# the copy name it relative to it; "~/" lands in a home of the case's own.
# TSUMIKI_GOLDEN_UPDATE=1 writes what the program left into the case instead (review it!).
set -uo pipefail
replay=$1
case_dir=$(cd "$2" && pwd) || exit 1
shift 2
work=$(mktemp -d)
home=$(mktemp -d)
out=$(mktemp)
err=$(mktemp)
trap 'rm -rf "$work" "$home" "$out" "$err"' EXIT
export HOME=$home

cp -rL "$case_dir"/. "$work"/
for file in "$@"; do
  if [ ! -r "$file" ]; then
    echo "run_case.sh: $file: cannot read the file the case needs" >&2
    exit 1
  fi
  ln -s "$file" "$work/$(basename "$file")"
done
for given in "$work"/*.utf8; do
  [ -e "$given" ] || continue
  case $(basename "$given") in expected-*) continue ;; esac
  iconv -f UTF-8 -t CP932 "$given" >"${given%.utf8}" || exit 1
done

cd "$work" || exit 1
options=()
[ -f options ] && read -r -a options <options
files=(config.xml)
[ -f events ] && files+=(events)
"$replay" --appdir "$work" "${options[@]}" "${files[@]}" >"$out" 2>"$err"
status=$?
sed -i "s|$work/||g" "$out" "$err"

if [ "${TSUMIKI_GOLDEN_UPDATE:-}" = 1 ]; then
  cp "$out" "$case_dir/expected"
  if [ -s "$err" ]; then cp "$err" "$case_dir/expected-stderr"; else rm -f "$case_dir/expected-stderr"; fi
  if [ "$status" -ne 0 ]; then echo "$status" >"$case_dir/expected-status"; else rm -f "$case_dir/expected-status"; fi
  for written in "$work"/*; do
    name=$(basename "$written")
    [ -e "$case_dir/$name" ] || [ -L "$written" ] && continue
    case $name in *.utf8) continue ;; esac
    iconv -f CP932 -t UTF-8 "$written" >"$case_dir/expected-$name.utf8"
  done
  echo "updated $case_dir"
  exit 0
fi

failed=0
if ! diff -u "$case_dir/expected" "$out"; then
  echo "standard output differs from $case_dir/expected" >&2
  failed=1
fi
if [ -f "$case_dir/expected-stderr" ]; then
  diff -u "$case_dir/expected-stderr" "$err" || { echo "standard error differs" >&2; failed=1; }
elif [ -s "$err" ]; then
  echo "unexpected standard error:" >&2
  cat "$err" >&2
  failed=1
fi
want=0
[ -f "$case_dir/expected-status" ] && want=$(cat "$case_dir/expected-status")
if [ "$status" -ne "$want" ]; then
  echo "exit status $status, expected $want" >&2
  failed=1
fi
for want in "$case_dir"/expected-*.utf8; do
  [ -e "$want" ] || continue
  name=$(basename "$want" .utf8)
  name=${name#expected-}
  if [ ! -f "$work/$name" ]; then
    echo "the case left no file $name" >&2
    failed=1
    continue
  fi
  iconv -f CP932 -t UTF-8 "$work/$name" | diff -u "$want" - || {
    echo "$name differs from $want" >&2
    failed=1
  }
done
exit $failed
