#!/usr/bin/env bash
# run_session.sh REPLAY CASE_DIR [FILE...]: runs one conversion session in a scratch copy of
# CASE_DIR, with each FILE linked beside it (large dictionaries), and compares what it leaves:
#   expected            the tsumiki-replay transcript
#   expected-NAME.utf8  the file NAME written by the session (Shift_JIS), compared in UTF-8
# A file NAME.utf8 in the case is given to the session as NAME in Shift_JIS (a learning file
# from an earlier session). TSUMIKI_GOLDEN_UPDATE=1 writes the results into the case instead.
set -uo pipefail
replay=$1
case_dir=$(cd "$2" && pwd) || exit 1
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp -r "$case_dir"/. "$work"/
for file in "$@"; do
  if [ ! -r "$file" ]; then
    echo "run_session.sh: $file: cannot read the file the session needs" >&2
    exit 1
  fi
  ln -s "$file" "$work/$(basename "$file")"
done
for given in "$work"/*.utf8; do
  [ -e "$given" ] || continue
  case $(basename "$given") in expected-*) continue ;; esac
  iconv -f UTF-8 -t CP932 "$given" >"${given%.utf8}" || exit 1
done

(cd "$work" && "$replay" --appdir "$work" config.xml events) >"$work/.transcript" 2>"$work/.stderr"
status=$?

if [ "${TSUMIKI_GOLDEN_UPDATE:-}" = 1 ]; then
  cp "$work/.transcript" "$case_dir/expected"
  for written in "$work"/*; do
    name=$(basename "$written")
    [ -e "$case_dir/$name" ] || [ -L "$written" ] && continue
    iconv -f CP932 -t UTF-8 "$written" >"$case_dir/expected-$name.utf8"
  done
  echo "updated $case_dir"
  exit 0
fi

failed=0
if [ "$status" -ne 0 ] || [ -s "$work/.stderr" ]; then
  echo "tsumiki-replay exited with $status:" >&2
  cat "$work/.stderr" >&2
  failed=1
fi
diff -u "$case_dir/expected" "$work/.transcript" || {
  echo "transcript differs from $case_dir/expected" >&2
  failed=1
}
for want in "$case_dir"/expected-*.utf8; do
  [ -e "$want" ] || continue
  name=$(basename "$want" .utf8)
  name=${name#expected-}
  if [ ! -f "$work/$name" ]; then
    echo "the session left no file $name" >&2
    failed=1
    continue
  fi
  iconv -f CP932 -t UTF-8 "$work/$name" | diff -u "$want" - || {
    echo "$name differs from $want" >&2
    failed=1
  }
done
exit $failed
