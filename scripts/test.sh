#!/usr/bin/env bash
# From a fresh checkout: install what is missing, configure, build and run every test.
# Usage: scripts/test.sh [preset]   (preset: default, asan, tsan, or windows; default "default")
#        scripts/test.sh windows --build-only   the Windows builds and their file checks only
#   windows: cross-builds the win32 and win64 presets and runs what they can run here
#            (scripts/test_windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"

if [ "$preset" = windows ]; then
    exec scripts/test_windows.sh "${@:2}"
fi

scripts/setup.sh test
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset" -j "$(nproc)"
