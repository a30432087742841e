#!/usr/bin/env bash
# learning_replay_test.sh REPLAY SESSION_DIR: tsumiki-replay runs a session that learns words
# into a learning file it cannot save, or one that is a FIFO, and must say so and fail.
set -uo pipefail
replay=$1
session=$(cd "$2" && pwd) || exit 1
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

run() {  # run DIR [as nobody]: the session's exit status, stderr in DIR/.stderr
  local dir=$1
  shift
  (cd "$dir" && timeout 20 "$@" "$replay" --appdir "$dir" config.xml events) >/dev/null \
    2>"$dir.stderr"
}

# Neither the directory nor the file can be written.
dir=$work/readonly
mkdir "$dir" && cp "$session"/config.xml "$session"/events "$session"/dict.txt "$dir"/
printf ';; okuri-ari entries.\n;; okuri-nasi entries.\n' >"$dir/learn.dic"
before=$(cat "$dir/learn.dic")
chmod 0444 "$dir/learn.dic"
chmod 0555 "$dir"
as=()
if [ "$(id -u)" = 0 ]; then
  chmod 0755 "$work"
  as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
run "$dir" "${as[@]}"
status=$?
[ "$status" = 3 ] || fail "read-only: exit status $status, not 3"
grep -q "^tsumiki: $dir/learn.dic: .* failed: " "$dir.stderr" ||
  fail "read-only: no line naming the file and the step: $(cat "$dir.stderr")"
[ "$(cat "$dir/learn.dic")" = "$before" ] || fail "read-only: the file changed"

# The learning file is a FIFO: the session must not block on it, nor replace it.
dir=$work/fifo
mkdir "$dir" && cp "$session"/config.xml "$session"/events "$session"/dict.txt "$dir"/
mkfifo "$dir/learn.dic"
run "$dir"
status=$?
[ "$status" = 3 ] || fail "FIFO: exit status $status, not 3 (124 is a hang)"
[ -p "$dir/learn.dic" ] || fail "FIFO: the FIFO was replaced"
grep -q ": $dir/learn.dic: not read: it is a FIFO" "$dir.stderr" ||
  fail "FIFO: no line saying so: $(cat "$dir.stderr")"
[ "$(ls "$dir" | wc -l)" = 4 ] || fail "FIFO: files were written: $(ls "$dir")"
exit $failed
