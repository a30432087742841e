#!/usr/bin/env bash
# Prints the key → notepad latency under wine with TsumikiFude.exe and without it (medians),
# measured in alternating blocks on a private Xvfb and WINEPREFIX.
#   bench/windows/run-key-latency.sh [BUILD_DIR [KEYS_PER_BLOCK [BLOCKS]]]
#   (defaults: build-windows, 25, 4)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build-windows}
cmake --build "$build" --target key_latency >/dev/null
exec bash "$here/tests/windows/wine_desktop.sh" "$build/bin/key_latency.exe" "${2:-25}" "${3:-4}"
