#!/usr/bin/env bash
# Prints the key-path latency figures (median, 99th percentile): the backend and Keywarden
# against xdotool, then the whole program against one bare X hop (interleaved) and xdotool.
#   bench/x11/run-latency.sh [BUILD_DIR [ROUNDS [BLOCKS]]]     (defaults: build, 200, 4)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
cmake --build "$build" --target x11-latency-bench x11-program-latency >/dev/null
"$build/bin/x11-latency-bench" "${2:-200}"
exec "$build/bin/x11-program-latency" "${3:-4}"
