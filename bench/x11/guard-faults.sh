#!/usr/bin/env bash
# Repeats kill -9 (holding Shift, while typing) and SIGSTOP of a program that holds Keywarden
# and prints how often keys were left down or keyboards left grabbed.
#   bench/x11/guard-faults.sh [ROUNDS [BUILD_DIR [EXPERIMENT]]]   (defaults: 100, build, all)
# EXPERIMENT: shift, typing, stop, busy, guardstop, guardheld or both.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${2:-$here/build}
cmake --build "$build" --target x11-guard-faults >/dev/null
exec "$build/bin/x11-guard-faults" "${1:-100}" ${3:+"$3"}
