#!/usr/bin/env bash
# kill_saves.sh [BUILD_DIR] [N]: kills tsumiki-replay with SIGKILL N times (default 100) at a
# random moment while it saves a learning file of 100,000 readings, then lets one run finish.
# Prints how many files were lost or corrupt and how many temporary files were left over.
set -uo pipefail
build=${1:-build}
runs=${2:-100}
replay=$(cd "$build" && pwd)/bin/tsumiki-replay
session=$(cd "$(dirname "$0")/../../tests/golden/cases/learning-file" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$session"/config.xml "$session"/events "$session"/dict.txt "$work"/
awk 'BEGIN { print ";; okuri-ari entries."; print ";; okuri-nasi entries.";
             for (i = 0; i < 100000; i++) printf "r%06d /w%d\\%d/x\\1/\n", i, i, 1 + i % 7 }' \
  >"$work/learn.dic"
lines=$(wc -l <"$work/learn.dic")

# How long one whole run takes, in milliseconds: the kills land anywhere in it.
start=$(date +%s%N)
(cd "$work" && "$replay" --appdir "$work" config.xml events >/dev/null 2>&1)
span=$((($(date +%s%N) - start) / 1000000 + 1))

corrupt=0
lost=0
leftover_max=0
for ((i = 0; i < runs; i++)); do
  (cd "$work" && exec "$replay" --appdir "$work" config.xml events >/dev/null 2>&1) &
  pid=$!
  sleep "$(awk -v ms=$((RANDOM % span)) 'BEGIN { printf "%.3f", ms / 1000 }')"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  if [ ! -f "$work/learn.dic" ]; then
    lost=$((lost + 1))
  elif [ "$(head -c 22 "$work/learn.dic")" != ";; okuri-ari entries." ] ||
    [ "$(wc -l <"$work/learn.dic")" -lt "$lines" ] || [ "$(tail -c 1 "$work/learn.dic" | od -An -c | tr -d ' ')" != '\n' ]; then
    corrupt=$((corrupt + 1))
  fi
  left=$(find "$work" -name 'learn.dic.tsumiki-save.*' | wc -l)
  [ "$left" -gt "$leftover_max" ] && leftover_max=$left
done
# Leftovers are removed by a save that starts well after they were last written.
find "$work" -name 'learn.dic.tsumiki-save.*' -exec touch -d '1 hour ago' {} +
(cd "$work" && "$replay" --appdir "$work" config.xml events >/dev/null 2>"$work.stderr")
status=$?
after=$(find "$work" -name 'learn.dic.tsumiki-save.*' | wc -l)
echo "kill -9 during runs of ${span} ms: $runs runs, files lost $lost, corrupt $corrupt," \
  "most temporary files at once $leftover_max; after one finished run (status $status):" \
  "$after left"
