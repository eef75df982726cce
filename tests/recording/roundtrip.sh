#!/usr/bin/env bash
# Round trip: the viewer's frame path runs the stand-in through the recorder, then the stand-in
# replays that recording; every frame the replay shows must look as it did live (view pixels,
# overlays, labels), and zolvrec check must accept the recording. Then the same with a recording
# whose viewer was killed with SIGKILL mid-stream: check accepts it up to its last whole frame,
# and it replays.
# Usage: roundtrip.sh VIEW_PROBE RECORDER_LIB STANDIN_LIB ZOLVREC OUTDIR
set -uo pipefail
probe="$1" recorder="$2" standin="$3" zolvrec="$4" out="$5"
rm -rf "$out"
mkdir -p "$out/recorder" "$out/standin"
source "$(dirname "$0")/../test_lib.sh"

# The recorder in the maker's library's place, the stand-in renamed beside it as the maker's.
cp "$recorder" "$out/recorder/libzolvEYE_CAM.so"
cp "$standin" "$out/recorder/libzolvEYE_CAM.maker.so"
cp "$standin" "$out/standin/libzolvEYE_CAM.so"

# Frames recorded before the first dropped one: a slow build (sanitizers on a loaded machine)
# may drop frames, and past a dropped frame the viewer's trail held a peak the recording lacks.
whole_prefix() {
    python3 - "$1/frames.jsonl" <<'PY'
import json, sys
n = 0
for line in open(sys.argv[1]):
    if not line.endswith("\n"):
        break
    j = json.loads(line)
    if "frame" in j:
        if j.get("dropped_before", 0):
            break
        n += 1
print(n)
PY
}

# replay LIVE RECORDING WHOLE OUT: the stand-in replays RECORDING's first WHOLE frames to the
# probe into OUT, slower than they were recorded (ZOLVCAM_FPS sets the pace), so that a slow
# build (sanitizers) takes every frame as it comes: a frame merged into the next would leave
# the trail another one. On a loaded machine even that pace can merge frames; the frames shown
# then differ from LIVE's, and the replay runs again at half the pace.
replay() {
    local live="$1" rec="$2" whole="$3" result="$4" fps
    for fps in 4 2 1; do
        ZOLVCAM_FPS=$fps ZOLVCAM_PLAYBACK="$rec" "$probe" "$out/standin" "$whole" "$result" \
            2>"$result.log" || {
            fail "the replay of $rec failed: $(cat "$result.log")"
            return
        }
        cmp -s <(head -n "$whole" "$live" | cut -d' ' -f1) <(cut -d' ' -f1 "$result") && return
        echo "the replay at $fps frames a second merged frames (a loaded machine): again slower"
    done
}

compare() { # live replay what
    local common same
    common="$(join <(sort -k1,1 "$1") <(sort -k1,1 "$2") | wc -l)"
    same="$(comm -12 <(sort "$1") <(sort "$2") | wc -l)"
    echo "$3: $common frames in both runs, $same shown the same"
    [ "$common" -ge "$4" ] || fail "$3: only $common frames in both runs"
    if [ "$same" -ne "$common" ]; then
        fail "$3: $((common - same)) frames differ between live and replay"
        diff <(sort "$1") <(sort "$2") | head -n 6 >&2
    fi
}

export ZOLVCAM_SCENE=two-hands ZOLVCAM_SEED=5
frames=30

ZOLVCAM_FPS=5 ZOLVREC_DIR="$out/rec" "$probe" "$out/recorder" "$frames" "$out/live.txt" \
    2>"$out/live.log" ||
    fail "the live run failed: $(cat "$out/live.log")"
grep -q "recording to $out/rec" "$out/live.log" || fail "the recorder did not name its folder"
"$zolvrec" check "$out/rec" >"$out/check.txt" 2>&1 || fail "zolvrec check: $(cat "$out/check.txt")"

# No more frames than were recorded whole: the replay must not loop.
whole="$(whole_prefix "$out/rec")"
echo "recorded: $whole frames before any drop"
[ "$whole" -ge 12 ] || fail "only $whole frames recorded before the first drop"
replay "$out/live.txt" "$out/rec" "$whole" "$out/replay.txt"

compare "$out/live.txt" "$out/replay.txt" "recorded and replayed" "$whole"

# At the recorded times: the replay takes as long as the recording did.
started=$SECONDS
ZOLVCAM_PLAYBACK="$out/rec" "$probe" "$out/standin" "$whole" "$out/paced.txt" \
    2>"$out/paced.log" || fail "the paced replay failed: $(cat "$out/paced.log")"
took=$((SECONDS - started))
echo "paced replay of $whole frames recorded at 5 a second: $took s"
[ "$took" -ge $((whole / 5 - 1)) ] || fail "the replay ran faster than recorded ($took s for $whole frames)"

# ---- SIGKILL: the recording keeps its whole frames ----
ZOLVCAM_FPS=10 ZOLVREC_DIR="$out/killed" "$probe" "$out/recorder" 100000 "$out/killed_live.txt" \
    2>"$out/killed.log" &
pid=$!
# Killed once 25 lines are written (2.5 s here; a sanitizer build on a loaded machine can need
# many times that).
for _ in $(seq 600); do
    [ "$(wc -l 2>/dev/null <"$out/killed/frames.jsonl" || echo 0)" -ge 25 ] && break
    sleep 0.1
done
kill -9 "$pid"
wait "$pid" 2>/dev/null
"$zolvrec" check "$out/killed" >"$out/killed_check.txt" 2>&1 ||
    fail "zolvrec check after SIGKILL: $(cat "$out/killed_check.txt")"
cat "$out/killed_check.txt"
# What it kept replays as it was shown, frame for frame.
whole="$(whole_prefix "$out/killed")"
[ "$whole" -ge 8 ] || fail "only $whole frames recorded before the first drop or the kill"
replay "$out/killed_live.txt" "$out/killed" "$whole" "$out/killed_replay.txt"
compare "$out/killed_live.txt" "$out/killed_replay.txt" "killed and replayed" "$whole"

[ "$failures" -eq 0 ] && echo "round trip: all checks passed"
[ "$failures" -eq 0 ]
