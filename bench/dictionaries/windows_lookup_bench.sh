#!/usr/bin/env bash
# The dictionary job of the Windows build under Wine against the Linux build's, in one run: load
# SKK-JISYO.L and look up every okuri-nasi reading of it with tsumiki-dict (the Shift_JIS copy,
# and Debian's EUC-JP file read as an skkdictionary element with encoding="euc-jp" reads it).
# Runs alternate between the two builds; prints the best wall time of each, Wine's own cost of
# starting a program (tsumiki-dict.exe --help) and the ratios with and without it.
# Usage: bench/dictionaries/windows_lookup_bench.sh [LINUX_BUILD] [WINDOWS_BUILD] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
linux=${1:-build}
windows=${2:-build-windows}
runs=${3:-5}
euc=/usr/share/skk/SKK-JISYO.L
sjis=$linux/data/SKK-JISYO.L
for file in "$euc" "$sjis" "$linux/bin/tsumiki-dict" "$windows/bin/tsumiki-dict.exe"; do
  [ -e "$file" ] || {
    echo "windows_lookup_bench: missing $file (install skkdic; build the dev and windows presets)" >&2
    exit 2
  }
done
windows=$(cd "$windows" && pwd)

work=$(mktemp -d)
prefix=$work/prefix
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8
cleanup() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
iconv -f EUC-JP -t UTF-8 "$euc" |
  awk '/^;; okuri-nasi entries\./ { nasi = 1; next } nasi && !/^;/ { print $1 }' >"$work/readings"
echo "readings: $(wc -l <"$work/readings") okuri-nasi readings of $euc"

# A Wine prefix of the bench's own, with its server kept running between the runs, so that each
# run pays what starting a program costs in a running Wine, not booting it.
echo "booting a Wine prefix (wineboot)..."
WINEPREFIX=$prefix wineboot -i >/dev/null 2>&1
WINEPREFIX=$prefix wineserver -w
WINEPREFIX=$prefix wineserver -p
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
on_windows() { WINEPREFIX=$prefix "$wine" "$windows/bin/tsumiki-dict.exe" "$@"; }
on_linux() { "$linux/bin/tsumiki-dict" "$@"; }

# Best wall time in ms of one command over the runs, its output in $work/out.
declare -A best
time_once() {
  local key=$1
  shift
  local start end ms
  start=$(date +%s%N)
  "$@" <"$work/readings" >"$work/out.$key"
  end=$(date +%s%N)
  ms=$(((end - start) / 1000000))
  if [ -z "${best[$key]:-}" ] || ((ms < best[$key])); then best[$key]=$ms; fi
}
for ((i = 0; i < runs; ++i)); do
  time_once start on_windows --help
  time_once linux_sjis on_linux lookup --count "$sjis"
  time_once windows_sjis on_windows lookup --count "$sjis"
  time_once linux_euc on_linux lookup --count --from euc-jp --drop-annotations "$euc"
  time_once windows_euc on_windows lookup --count --from euc-jp --drop-annotations "$euc"
done
for job in sjis euc; do
  cmp -s "$work/out.linux_$job" "$work/out.windows_$job" ||
    echo "windows_lookup_bench: the builds disagree on the $job job: $(cat "$work/out.linux_$job") vs $(cat "$work/out.windows_$job")" >&2
done

ratio() { awk "BEGIN { printf \"%.2f\", $1 / ($2 > 0 ? $2 : 1) }"; }
printf '%-48s %5d ms\n' "Wine starting tsumiki-dict.exe (--help):" "${best[start]}"
for job in sjis euc; do
  label="the Shift_JIS file"
  [ "$job" = euc ] && label="the EUC-JP file (--from euc-jp)"
  l=${best[linux_$job]} w=${best[windows_$job]}
  printf '%-48s Linux %5d ms  Windows under Wine %5d ms  (%s)\n' "lookup --count, $label:" "$l" "$w" \
    "$(cat "$work/out.linux_$job")"
  echo "  ratio $(ratio "$w" "$l")x; without Wine's start $(ratio "$((w - best[start]))" "$l")x (goal: at most 1.5x)"
done
