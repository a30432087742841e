#!/usr/bin/env bash
# Prints the key-path latency figures (median, 99th percentile) and the xdotool baseline.
#   bench/x11/run-latency.sh [BUILD_DIR [ROUNDS]]     (defaults: build, 200)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
cmake --build "$build" --target x11-latency-bench >/dev/null
exec "$build/bin/x11-latency-bench" "${2:-200}"
