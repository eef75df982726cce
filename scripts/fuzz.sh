#!/usr/bin/env bash
# Builds the libFuzzer harnesses with the fuzz preset and runs the frame fuzzer.
# Usage: scripts/fuzz.sh [seconds] [build dir]   (default 60 s, build/fuzz)
# The seeds in fuzz/corpus/frame/ are read, never written; new inputs go to the build
# directory, and a crashing input is saved there as artifacts/crash-* (the run then fails).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
build="${2:-build/fuzz}"

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" --target frame_fuzz -j "$(nproc)"
mkdir -p "$build/corpus-frame" "$build/artifacts"
"$build/bin/frame_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=30 \
    -artifact_prefix="$build/artifacts/" -print_final_stats=1 \
    "$build/corpus-frame" fuzz/corpus/frame
