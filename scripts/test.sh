#!/usr/bin/env bash
# From a fresh checkout: install what is missing, configure, build and run every test.
# Usage: scripts/test.sh [preset]   (preset: default, asan; default is "default")
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"

scripts/setup.sh
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset" -j "$(nproc)"
