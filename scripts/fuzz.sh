#!/usr/bin/env bash
# Builds the libFuzzer harnesses with the fuzz preset and runs them, each for the given time: a
# short run for CI, a campaign with a bigger number.
# Usage: scripts/fuzz.sh [seconds per harness] [build dir]   (default 30 s, build/fuzz)
#        scripts/fuzz.sh 0                     builds the harnesses and runs none
#        FUZZ_ONLY="colorize frame" scripts/fuzz.sh 600   only those harnesses
# Harnesses: colorize, stretch, overlay, frame, and the recording readers png and recjson
# (fuzz/<name>_fuzz.cpp); libpng is compiled from its source for them, instrumented too. Each starts from its
# seeds in fuzz/corpus/<name>/, which are read, never written, and from what earlier runs kept
# in <build dir>/corpus-<name>/, where new inputs go. A crashing input is saved as
# <build dir>/artifacts/<name>-crash-* (or -leak-, -timeout-, -oom-); the run goes on with the
# other harnesses and fails at the end. Each harness's full output is in
# <build dir>/logs/<name>.log. As many harnesses run at once as the machine has cores
# (ZOLV_FUZZ_JOBS=N for another number), each for the full time.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
seconds="${1:-30}"
build="${2:-build/fuzz}"
read -r -a harnesses <<<"${FUZZ_ONLY:-colorize stretch overlay frame png recjson}"

# Longest input each harness is allowed to grow to: the stretch and overlay inputs are fixed
# records, the colouring and whole-frame inputs end in sample bytes that may run long; a
# session.json with its depth tables is about 20 KB.
declare -A max_len=([colorize]=65536 [stretch]=64 [overlay]=1024 [frame]=65536 [png]=65536
    [recjson]=32768)

targets=()
for h in "${harnesses[@]}"; do
    [[ -n "${max_len[$h]:-}" ]] || { echo "unknown harness: $h" >&2; exit 2; }
    targets+=("${h}_fuzz")
done
# The PNG harness decodes through libpng built from Debian's source with the harnesses'
# instrumentation, so the fuzzer sees inside the decoder (the source is the Windows builds').
png_source="$(png_source)"
cmake --preset fuzz -B "$build" -DZOLV_PNG_SOURCE_DIR="$png_source" >/dev/null
cmake --build "$build" --target "${targets[@]}" -j "$(nproc)"
if [[ "$seconds" == 0 ]]; then
    exit 0
fi

mkdir -p "$build/artifacts" "$build/logs"
# fuzz_one NAME: one harness for its full time; its output in its log.
fuzz_one() {
    local h="$1"
    mkdir -p "$build/corpus-$h"
    # Inputs that run fast are mutated more often (-entropic_scale_per_exec_time): a frame
    # claiming the whole pixel area costs a hundred small ones, and the fuzzer keeps both.
    "$build/bin/${h}_fuzz" -max_total_time="$seconds" -max_len="${max_len[$h]}" \
        -timeout=25 -entropic_scale_per_exec_time=1 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$h-" "$build/corpus-$h" "fuzz/corpus/$h" \
        >"$build/logs/$h.log" 2>&1
}
# Harnesses run side by side, one per core (ZOLV_FUZZ_JOBS to choose), each a single process
# for its full time; each one's summary is printed as it ends, in the order they were given.
jobs="${ZOLV_FUZZ_JOBS:-$(nproc)}"
failed=()
for ((first = 0; first < ${#harnesses[@]}; first += jobs)); do
    batch=("${harnesses[@]:first:jobs}")
    pids=()
    for h in "${batch[@]}"; do
        echo "=== ${h}_fuzz: $seconds s ==="
        fuzz_one "$h" &
        pids+=($!)
    done
    for i in "${!batch[@]}"; do
        h="${batch[$i]}"
        log="$build/logs/$h.log"
        echo "=== ${h}_fuzz ==="
        if wait "${pids[$i]}"; then
            grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::' "$log" || true
        else
            failed+=("$h")
            tail -n 80 "$log"
        fi
    done
done
if ((${#failed[@]} > 0)); then
    echo "fuzzing found problems in: ${failed[*]} (inputs in $build/artifacts/, logs in $build/logs/)" >&2
    exit 1
fi
