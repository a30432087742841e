#!/usr/bin/env bash
# The whole lookup job, as a user's process sees it: load SKK-JISYO.L and look up every
# okuri-nasi reading of it, with tsumiki-dict (from the Shift_JIS copy, and from Debian's EUC-JP
# file as an skkdictionary element with encoding="euc-jp" annotations="drop" reads it) and with
# libskk's file dictionary (the baseline), in one run. Prints wall time (best of N runs) and
# peak resident memory of each, and both ratios.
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

# Prints "LABEL: MS ms peak MB (OUTPUT)" and leaves the figures in $ms and $kb.
report() {
  local label=$1
  shift
  read -r ms kb out < <(measure "$@")
  printf '%-44s %5d ms  peak %6.1f MB  (%s)\n' "$label:" "$ms" "$(awk "BEGIN { print $kb / 1024 }")" "$out"
}
report "tsumiki-dict lookup --count (Shift_JIS file)" "$dict" lookup --count "$sjis"
sjis_ms=$ms sjis_kb=$kb
report "tsumiki-dict lookup --count --from euc-jp" "$dict" lookup --count --from euc-jp \
  --drop-annotations "$euc"
euc_ms=$ms euc_kb=$kb
if [ -x "$baseline" ]; then
  report "libskk file dictionary (EUC-JP file)" "$baseline" "$euc"
  ratio() { awk "BEGIN { printf \"%.1f\", $ms / ($1 > 0 ? $1 : 1) }"; }
  echo "speed-up from the Shift_JIS file: $(ratio "$sjis_ms")x (goal: at least 20x)"
  echo "speed-up reading the EUC-JP file: $(ratio "$euc_ms")x (goal: at least 10x)"
else
  echo "libskk baseline not built (install libskk-dev and reconfigure)"
fi
peak=$((sjis_kb > euc_kb ? sjis_kb : euc_kb))
echo "peak memory: $(awk "BEGIN { print $peak / 1024 }") MB (goal: at most 48 MB)"
