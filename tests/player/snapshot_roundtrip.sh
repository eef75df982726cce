#!/usr/bin/env bash
# The player against the viewer: a recording made through the recorder in front of the stand-in
# while the viewer's frame path ran (view_probe writes down what it showed per frame). zolvplay's
# snapshot of the recording's last frame, and of one in the middle (a seek: the trail rebuilt),
# must be the viewer's view of that frame pixel for pixel, with its labels; zolvplay runs from a
# folder that holds no camera library. Then a table of folders that cannot be played, each one
# line on standard error naming the file (and the frame) and status 1, no picture written.
# Usage: snapshot_roundtrip.sh VIEW_PROBE RECORDER_LIB STANDIN_LIB ZOLVPLAY VIEW_HASH OUTDIR
set -uo pipefail
probe="$1" recorder="$2" standin="$3" zolvplay="$4" view_hash="$5" out="$6"
rm -rf "$out"
mkdir -p "$out/recorder" "$out/alone"
source "$(dirname "$0")/../test_lib.sh"

cp "$recorder" "$out/recorder/libzolvEYE_CAM.so"
cp "$standin" "$out/recorder/libzolvEYE_CAM.maker.so"
# The player alone in a folder: no camera library beside it.
cp "$zolvplay" "$out/alone/zolvplay"
player="$out/alone/zolvplay"

export ZOLVCAM_SCENE=two-hands ZOLVCAM_SEED=5
ZOLVCAM_FPS=10 ZOLVREC_DIR="$out/rec" "$probe" "$out/recorder" 30 "$out/live.txt" \
    2>"$out/live.log" || fail "the live run failed: $(cat "$out/live.log")"
[ -f "$out/rec/frames.jsonl" ] || { fail "nothing recorded"; exit 1; }
# Frames recorded before the first dropped one: past a dropped frame the viewer's trail held a
# peak the recording lacks.
whole="$(python3 - "$out/rec/frames.jsonl" <<'PY'
import json, sys
n = 0
for line in open(sys.argv[1]):
    j = json.loads(line)
    if "frame" in j:
        if j.get("dropped_before", 0):
            break
        n += 1
print(n)
PY
)"
echo "recorded: $whole frames before any drop"
[ "$whole" -ge 12 ] || fail "only $whole frames recorded before the first drop"

# The live line of the frame at position $1 of the recording: "N hash view=H peak=[..] center=[..]".
live_line() { sed -n "$(($1 + 1))p" "$out/live.txt"; }

for frame in $((whole - 1)) $((whole / 2)); do
    shot="$out/frame$frame.png"
    (cd "$out/alone" && "$player" --frame "$frame" --snapshot "$shot" "$out/rec") \
        >"$out/frame$frame.txt" 2>"$out/frame$frame.err" ||
        { fail "frame $frame: zolvplay failed: $(cat "$out/frame$frame.err")"; continue; }
    [ ! -s "$out/frame$frame.err" ] || fail "frame $frame: zolvplay spoke: $(cat "$out/frame$frame.err")"
    line="$(live_line "$frame")"
    want="$(sed -E 's/.* view=([0-9a-f]+) .*/\1/' <<<"$line")"
    got="$("$view_hash" "$shot")" || { fail "frame $frame: the snapshot does not read"; continue; }
    echo "frame $frame: live $want, player $got"
    [ "$got" = "640 x 480 $want" ] || fail "frame $frame: the player's view differs from the viewer's"
    peak="$(sed -E 's/.* peak=\[([^]]*)\].*/\1/' <<<"$line")"
    center="$(sed -E 's/.* center=\[([^]]*)\].*/\1/' <<<"$line")"
    grep -qxF "Peak Point: $peak" "$out/frame$frame.txt" ||
        fail "frame $frame: the peak label differs (live: $peak): $(cat "$out/frame$frame.txt")"
    grep -qxF "Center Point: $center" "$out/frame$frame.txt" ||
        fail "frame $frame: the centre label differs (live: $center)"
done

# ---- folders that cannot be played ----
count="$(grep -c '"frame"' "$out/rec/frames.jsonl")"
bad() { # NAME: a copy of the good recording to break
    rm -rf "$out/bad/$1"
    mkdir -p "$out/bad"
    cp -r "$out/rec" "$out/bad/$1"
    echo "$out/bad/$1"
}
# refused NAME WANT FOLDER ARGS...: status 1, one line on stderr holding WANT, no picture.
refused() {
    local name="$1" want="$2" folder="$3" status
    shift 3
    rm -f "$out/bad-$name.png"
    "$player" "$@" --snapshot "$out/bad-$name.png" "$folder" >/dev/null 2>"$out/bad-$name.err"
    status=$?
    [ "$status" -eq 1 ] || fail "$name: status $status, expected 1"
    [ "$(wc -l <"$out/bad-$name.err")" -eq 1 ] || fail "$name: not one line: $(cat "$out/bad-$name.err")"
    grep -qF -- "$want" "$out/bad-$name.err" || fail "$name: the line lacks '$want': $(cat "$out/bad-$name.err")"
    [ ! -e "$out/bad-$name.png" ] || fail "$name: a picture was written"
    echo "$name: $(cat "$out/bad-$name.err")"
}

refused "missing folder" "$out/nowhere: no such folder" "$out/nowhere"
mkdir -p "$out/empty"
refused "not a recording" "$out/empty: not a recording" "$out/empty"
refused "frame out of range" "no frame $count" "$out/rec" --frame "$count"

d="$(bad cut-line)"
python3 - "$d/frames.jsonl" <<'PY'
import json, sys
path = sys.argv[1]
lines = open(path).read().split("\n")
k = [i for i, l in enumerate(lines) if l and json.loads(l).get("frame") == 5][0]
lines[k] = lines[k][: len(lines[k]) // 2]  # frame 5's line broken, the lines after it whole
open(path, "w").write("\n".join(lines))
PY
refused "broken line at frame 5" "frames.jsonl" "$d" --frame 2

d="$(bad missing-image)"
rm "$d/images/000004.png"
refused "missing image" "images/000004.png, frame 4" "$d" --frame 4
# The frames around it play: the trail comes from the records.
"$player" --frame 5 --snapshot "$out/around.png" "$d" >/dev/null 2>"$out/around.err" ||
    fail "the frame after a missing image: $(cat "$out/around.err")"

d="$(bad cut-depth)"
head -c 200 "$d/depth/000003.png" >"$d/cut" && mv "$d/cut" "$d/depth/000003.png"
refused "depth image cut short" "depth/000003.png, frame 3" "$d" --frame 3

d="$(bad other-size)"
cp "$d/images/000001.png" "$d/depth/000002.png"
refused "depth image of another size" "depth/000002.png, frame 2" "$d" --frame 2

d="$(bad no-session)"
printf '{"format": "zolvEYE rec' >"$d/session.json"
refused "broken session.json" "session.json" "$d"

"$player" --snapshot "$out/no/such/folder/out.png" "$out/rec" >/dev/null 2>"$out/unwritable.err"
[ $? -eq 1 ] || fail "unwritable picture: status is not 1"
if [ "$(wc -l <"$out/unwritable.err")" -ne 1 ] ||
    ! grep -qF "$out/no/such/folder/out.png" "$out/unwritable.err"; then
    fail "unwritable picture: not one line naming the file: $(cat "$out/unwritable.err")"
fi

"$player" >/dev/null 2>&1
[ $? -eq 2 ] || fail "no arguments: status is not 2"
"$player" --help | grep -q -- "--snapshot OUT.png" || fail "--help does not say --snapshot"
"$player" --version | grep -q '^zolvplay ' || fail "--version says no version"

[ "$failures" -eq 0 ] && echo "player against the viewer: all checks passed"
[ "$failures" -eq 0 ]
