#!/usr/bin/env bash
# End to end: the built viewer with the stand-in camera on a virtual X display.
# Usage: viewer_e2e.sh VIEWER SCREEN_CHECK OUTDIR   (starts its own virtual X display)
#  1. Start is pressed; a few seconds later the view must show the coloured depth scene with
#     the tracking overlay, and the rate label must read close to the camera's frame rate.
#  2. Exit ends the viewer with status 0.
#  3. With no camera connected, the viewer reports it in a message box; Esc then ends it with
#     status 0.
# VIEWER may be a link to the viewer (an installed launcher): the viewer's boxes take their
# caption from the real file's name.
set -uo pipefail

# Always on a virtual display of our own, never on the desktop the tests may be started from.
source "$(dirname "$0")/e2e_lib.sh"
own_display "$0" "$@"

viewer="$1"
screen_check="$2"
out="$3"
mkdir -p "$out"
box_caption="$(basename "$(readlink -f "$viewer")")"

# Client pixels, from the dialog template's units (x * 6 / 4, y * 13 / 8).
view_geom="640x480+27+32"   # the view: image frame's top-left + 16
fps_geom="53x13+482+655"    # the rate label

fps=10 # low enough that a loaded machine or a sanitizer build keeps up with every frame

# Reads the number shown in the rate label of screenshot $1. The crop is enlarged on a white
# margin in three ways; the reading most of them agree on wins (one alone can drop a digit).
read_rate() {
    local readings=() variant
    for variant in "300% 20" "400% 30" "500% 50"; do
        set -- "$1" $variant
        convert "$1" -crop "$fps_geom" +repage -colorspace Gray -resize "$2" \
            -bordercolor white -border "$3" "$out/fps.png"
        readings+=("$(tesseract "$out/fps.png" stdout --psm 7 \
            -c tessedit_char_whitelist=0123456789 2>/dev/null | tr -cd '0-9')")
    done
    printf '%s\n' "${readings[@]}" | grep -v '^$' | sort | uniq -c | sort -rn |
        awk 'NR == 1 { print $2 }'
}

# ---- 1 and 2: the running picture, then Exit ----
ZOLVCAM_FPS=$fps "$viewer" >"$out/viewer1.log" 2>&1 &
pid=$!
if ! wid="$(find_window "$title")"; then
    fail "the viewer window did not appear"
    kill -9 "$pid" 2>/dev/null
    cat "$out/viewer1.log" >&2
    exit 1
fi
click "$wid" "${start_xy[@]}"
sleep 3
import -window "$wid" "$out/running.png"
convert "$out/running.png" -crop "$view_geom" +repage "$out/view.ppm"
if ! "$screen_check" "$out/view.ppm"; then
    fail "the view does not show the coloured scene with its overlay (see $out/running.png)"
fi
rate="$(read_rate "$out/running.png")"
echo "rate label reads '${rate}' at ${fps} frames per second"
if [ -z "$rate" ] || [ "$rate" -lt $((fps * 8 / 10)) ] || [ "$rate" -gt $((fps * 12 / 10)) ]; then
    fail "rate label '${rate}' is not close to ${fps}"
fi
click "$wid" "${exit_xy[@]}"
wait_exit "$pid" 5
if [ "$exit_status" != "0" ]; then
    fail "Exit: viewer ended with '${exit_status}', expected 0"
    cat "$out/viewer1.log" >&2
fi

# ---- 3: no camera connected ----
ZOLVCAM_CONNECTED=0 "$viewer" >"$out/viewer2.log" 2>&1 &
pid=$!
if box="$(find_window "$box_caption")"; then
    import -window "$box" "$out/nocamera.png"
    text="$(convert "$out/nocamera.png" -colorspace Gray -resize 300% png:- |
        tesseract stdin stdout --psm 6 2>/dev/null | tr '\n' ' ')"
    echo "message box reads: $text"
    case "$text" in
    *"Please connect"*"Camera to run"*) ;;
    *) fail "the message box does not ask for the camera (see $out/nocamera.png)" ;;
    esac
    # The box holds the keyboard focus; Enter presses its OK button.
    xdotool key Return
else
    fail "no message box titled '$box_caption' appeared without a camera"
fi
if wid="$(find_window "$title")"; then
    xdotool windowfocus --sync "$wid"
    xdotool key Escape
else
    fail "the viewer window did not appear after the no-camera message"
fi
wait_exit "$pid" 5
if [ "$exit_status" != "0" ]; then
    fail "no camera: Esc ended the viewer with '${exit_status}', expected 0"
    cat "$out/viewer2.log" >&2
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; screenshots in $out" >&2
    exit 1
fi
echo "all end-to-end checks passed; screenshots in $out"
