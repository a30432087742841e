#!/usr/bin/env bash
# run_case.sh REPLAY CASE_DIR: runs one golden case and compares the transcript exactly.
# The case runs inside its folder with --appdir set to it, so messages name "config.xml" and
# "events" and href values resolve to files beside them.
# A file "options" in the folder holds options given before config.xml (e.g. --check), and
# the other files they name; a case with no file "events" gives none.
# Messages that name a file under the folder name it relative to it.
# TSUMIKI_GOLDEN_UPDATE=1 writes what the program printed into the case instead (review it!).
set -uo pipefail
replay=$1
case_dir=$2
cd "$case_dir" || exit 1
out=$(mktemp)
err=$(mktemp)
# "~/" in a configuration (a learning dictionary) lands in a home of the test's own.
home=$(mktemp -d)
trap 'rm -rf "$out" "$err" "$home"' EXIT
export HOME=$home

options=()
[ -f options ] && read -r -a options <options
# A case without events (configurations checked one after another) gives config.xml alone.
files=(config.xml)
[ -f events ] && files+=(events)
"$replay" --appdir "$PWD" "${options[@]}" "${files[@]}" >"$out" 2>"$err"
status=$?
sed -i "s|$PWD/||g" "$out" "$err"

if [ "${TSUMIKI_GOLDEN_UPDATE:-}" = 1 ]; then
  cp "$out" expected
  if [ -s "$err" ]; then cp "$err" expected-stderr; else rm -f expected-stderr; fi
  if [ "$status" -ne 0 ]; then echo "$status" >expected-status; else rm -f expected-status; fi
  echo "updated $case_dir"
  exit 0
fi

failed=0
if ! diff -u expected "$out"; then
  echo "standard output differs from $case_dir/expected" >&2
  failed=1
fi
if [ -f expected-stderr ]; then
  diff -u expected-stderr "$err" || { echo "standard error differs" >&2; failed=1; }
elif [ -s "$err" ]; then
  echo "unexpected standard error:" >&2
  cat "$err" >&2
  failed=1
fi
want=0
[ -f expected-status ] && want=$(cat expected-status)
if [ "$status" -ne "$want" ]; then
  echo "exit status $status, expected $want" >&2
  failed=1
fi
exit $failed
