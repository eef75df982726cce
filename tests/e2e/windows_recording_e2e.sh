#!/usr/bin/env bash
# Record and replay with the Windows viewer under Wine, as a camera owner does it: in a scratch
# folder the viewer runs with the recorder as zolvEYE_CAM.dll and the stand-in renamed
# zolvEYE_CAM.maker.dll beside it, until the camera stops after a fixed number of frames; then
# a viewer beside the plain stand-in replays that recording (ZOLVCAM_PLAYBACK). The two frozen
# views, and the views before their last change, must be the same pixel for pixel; the recording
# must be closed (the viewer closed the camera) and pass zolvrec.exe check. The folders have
# names outside ASCII, as a user's may.
# Usage: windows_recording_e2e.sh WINE VIEWER_EXE RECORDER_DLL STANDIN_DLL ZOLVREC_EXE OUTDIR
set -uo pipefail

if [ $# -ne 6 ]; then
    echo "usage: $0 WINE VIEWER_EXE RECORDER_DLL STANDIN_DLL ZOLVREC_EXE OUTDIR" >&2
    exit 2
fi
source "$(dirname "$0")/e2e_lib.sh"
own_display "$0" "$@"

wine="$1"
case "$wine" in */*) wine="$(abs "$wine")" ;; esac
viewer="$(abs "$2")" recorder="$(abs "$3")" standin="$(abs "$4")" zolvrec="$(abs "$5")"
out="$(abs "$6")"
mkdir -p "$out"
source "$(dirname "$0")/wine_lib.sh"

live="$out/live-ü" replay="$out/replay-ü" rec="$out/Aufnahme-ü"
rm -rf "$live" "$replay" "$rec"
mkdir -p "$live" "$replay"
cp "$viewer" "$live/zolvEYE3DUSB_Sample.exe"
cp "$recorder" "$live/zolvEYE_CAM.dll"
cp "$standin" "$live/zolvEYE_CAM.maker.dll"
cp "$viewer" "$replay/zolvEYE3DUSB_Sample.exe"
cp "$standin" "$replay/zolvEYE_CAM.dll"

# Slow frames, so that no frame is merged into the next and both trails hold the same peaks.
export ZOLVCAM_FPS=5 ZOLVCAM_UNPLUG_AFTER=12 ZOLVCAM_SCENE=two-hands ZOLVCAM_SEED=9
frozen_after=5 # seconds: 12 frames at 5 a second, and some to spare
quiet_for=3    # seconds without a change: 15 frame periods, the stream has ended

wine_begin || exit 1
rec_win="$(windows_path "$rec")"
ZOLVREC_DIR="$rec_win" wine_run_frozen live "$wine" "$live/zolvEYE3DUSB_Sample.exe"
grep -q "recording to .*Aufnahme-ü" "$out/live.log" ||
    fail "the recorder did not name its folder: $(tr -d '\r' <"$out/live.log" | head -n 5)"
if [ -f "$rec/session.json" ]; then
    grep -Eq '"complete": *true' "$rec/session.json" ||
        fail "the session is not marked complete after the viewer closed the camera"
else
    fail "no recording in $rec"
fi
"$wine" "$zolvrec" check "$rec_win" >"$out/check.log" 2>&1 ||
    fail "zolvrec.exe check rejects the viewer's recording: $(tr -d '\r' <"$out/check.log")"

ZOLVCAM_PLAYBACK="$rec_win" wine_run_frozen replay "$wine" "$replay/zolvEYE3DUSB_Sample.exe"

same_views live replay ppm before.ppm
[ "$failures" -eq 0 ]
