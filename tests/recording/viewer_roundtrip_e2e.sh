#!/usr/bin/env bash
# The real viewer, end to end on a virtual X display: it streams the stand-in through the
# recorder until the camera stops after a fixed number of frames; then the viewer streams the
# stand-in replaying that recording, stopping after as many frames. The two frozen views must
# be the same pixel for pixel, and so must the last views before the camera went (the last
# frame with its overlays) and the coordinate labels; zolvrec check must accept the recording.
# Usage: viewer_roundtrip_e2e.sh VIEWER RECORDER_LIB STANDIN_LIB ZOLVREC OUTDIR
set -uo pipefail
source "$(dirname "$0")/../e2e/e2e_lib.sh"
own_display "$0" "$@"
viewer="$1" recorder="$2" standin="$3" zolvrec="$4" out="$5"
rm -rf "$out"
mkdir -p "$out/live" "$out/replay"
view_geom="640x480+27+32"
labels_geom="260x45+195+650" # the peak and centre labels

# A viewer of its own in each folder: it loads the camera library beside itself.
cp "$viewer" "$out/live/zolvEYE3DUSB_Sample"
cp "$recorder" "$out/live/libzolvEYE_CAM.so"
cp "$standin" "$out/live/libzolvEYE_CAM.maker.so"
cp "$viewer" "$out/replay/zolvEYE3DUSB_Sample"
cp "$standin" "$out/replay/libzolvEYE_CAM.so"

# Slow frames: none merges into the next, so both trails hold the same peaks.
export ZOLVCAM_UNPLUG_AFTER=12 ZOLVCAM_SCENE=two-hands ZOLVCAM_SEED=9

# run_frozen NAME: Start, wait until the view stops changing, keep it as $out/NAME.ppm, Exit.
run_frozen() {
    local name="$1" wid pid
    "$out/$name/zolvEYE3DUSB_Sample" >"$out/$name.log" 2>&1 &
    pid=$!
    if ! wid="$(find_window "$title" 60)"; then
        fail "$name: the viewer window did not appear"
        kill -9 "$pid"
        return
    fi
    click "$wid" "${start_xy[@]}"
    wait_frozen "$wid" "$name" "$view_geom"
    convert "$out/$name.png" -crop "$labels_geom" +repage "$out/$name.labels.ppm"
    click "$wid" "${exit_xy[@]}"
    wait_exit "$pid" 30
    [ "$exit_status" = 0 ] || fail "$name: the viewer ended with '$exit_status'"
}

ZOLVCAM_FPS=5 ZOLVREC_DIR="$out/rec" run_frozen live
"$zolvrec" check "$out/rec" || fail "zolvrec check rejects the viewer's recording"
ZOLVCAM_PLAYBACK="$out/rec" run_frozen replay

same_views live replay ppm before.ppm labels.ppm
[ "$failures" -eq 0 ]
