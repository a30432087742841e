#!/usr/bin/env bash
# The whole lookup job, as a user's process sees it: load SKK-JISYO.L and look up every
# okuri-nasi reading of it, with tsumiki-dict and with libskk's file dictionary (the
# baseline). Prints wall time (best of N runs) and peak resident memory of each.
# Usage: bench/dictionaries/lookup_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
euc=/usr/share/skk/SKK-JISYO.L
sjis=$build/data/SKK-JISYO.L
dict=$build/bin/tsumiki-dict
baseline=$build/bin/libskk-lookup
for file in "$euc" "$sjis" "$dict"; do
  [ -e "$file" ] || { echo "lookup_bench: missing $file (install skkdic, build $build)" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "lookup_bench: needs /usr/bin/time (Debian package time)" >&2; exit 2; }

readings=$(mktemp)
trap 'rm -f "$readings" "$readings.out"' EXIT
iconv -f EUC-JP -t UTF-8 "$euc" |
  awk '/^;; okuri-nasi entries\./ { nasi = 1; next } nasi && !/^;/ { print $1 }' > "$readings"
echo "readings: $(wc -l < "$readings") okuri-nasi readings of $euc"

# Prints "best_ms peak_kb output" over the runs of one command.
measure() {
  local best=0 peak=0 start end ms kb
  for ((i = 0; i < runs; ++i)); do
    start=$(date +%s%N)
    /usr/bin/time -f %M -o "$readings.out.rss" "$@" < "$readings" > "$readings.out"
    end=$(date +%s%N)
    ms=$(((end - start) / 1000000))
    kb=$(cat "$readings.out.rss")
    rm -f "$readings.out.rss"
    if ((best == 0 || ms < best)); then best=$ms; fi
    if ((kb > peak)); then peak=$kb; fi
  done
  echo "$best $peak $(cat "$readings.out")"
}

read -r ours_ms ours_kb ours_out < <(measure "$dict" lookup --count "$sjis")
printf 'tsumiki-dict lookup --count: %5d ms  peak %6.1f MB  (%s)\n' "$ours_ms" \
  "$(awk "BEGIN { print $ours_kb / 1024 }")" "$ours_out"
if [ -x "$baseline" ]; then
  read -r base_ms base_kb base_out < <(measure "$baseline" "$euc")
  printf 'libskk file dictionary:      %5d ms  peak %6.1f MB  (%s)\n' "$base_ms" \
    "$(awk "BEGIN { print $base_kb / 1024 }")" "$base_out"
  printf 'speed-up: %.1fx (goal: at least 10x); peak memory goal: under 48 MB\n' \
    "$(awk "BEGIN { print $base_ms / ($ours_ms > 0 ? $ours_ms : 1) }")"
else
  echo "libskk baseline not built (install libskk-dev and reconfigure)"
fi
