#!/usr/bin/env bash
# From a fresh checkout: install what is missing (with OpenCV for the peer benchmark), build
# the default preset and run every benchmark, then the whole-process cost of the viewer.
# Usage: scripts/bench.sh [benchmark options]
#   Options go to every benchmark program; the default is five repetitions, aggregates only.
#   BUILD_DIR=dir uses another build directory of the default preset (default build/default).
#   COST_SECONDS=n sets the length of each process-cost measurement (default 10).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build/default}"
if [ $# -eq 0 ]; then
    set -- --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
fi

scripts/setup.sh test libopencv-dev
cmake --preset default -B "$build"
cmake --build "$build" -j 2

for bench in colorize_bench frame_bench peer_bench simcam_bench; do
    if [ ! -x "$build/bin/$bench" ]; then
        echo "== $bench: not built" # peer_bench without OpenCV
        continue
    fi
    echo "== $bench"
    "$build/bin/$bench" "$@"
done

echo "== process cost"
bench/process_cost.sh "$build/bin/zolvEYE3DUSB_Sample" "${COST_SECONDS:-10}"
