#!/usr/bin/env bash
# End to end: the camera disappears while streaming, and comes back.
#  1. Gone for good: the viewer stops the stream by itself (the button turns to "Start"), dims
#     the last picture with a message in the view, still answers (Start tries once and stays,
#     the slider moves) and Exit ends it with status 0.
#  2. Gone and back three seconds later: the viewer streams again by itself and the view shows
#     the coloured scene with its overlay again (each connection lasts 100 frames, so it is
#     caught before the camera goes once more).
# Usage: unplug_e2e.sh VIEWER SCREEN_CHECK OUTDIR   (starts its own virtual X display)
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
own_display "$0" "$@"

viewer="$1"
screen_check="$2"
out="$3"
mkdir -p "$out"
view_geom="640x480+27+32"

# Mean brightness of the view in screenshot $1, 0 (black) to 1 (white).
view_brightness() {
    convert "$1" -crop "$view_geom" +repage -colorspace Gray -format "%[fx:mean]" info:
}

# ---- 1: gone for good ----
# Ten frames a second, gone after the fifteenth.
ZOLVCAM_FPS=10 ZOLVCAM_UNPLUG_AFTER=15 "$viewer" >"$out/unplug.log" 2>&1 &
pid=$!
if ! wid="$(find_window "$title")"; then
    fail "the viewer window did not appear"
    kill -9 "$pid" 2>/dev/null
    cat "$out/unplug.log" >&2
    exit 1
fi
click "$wid" "${start_xy[@]}"
wait_reading "$wid" "Stop" "$start_geom" 30 || fail "Start did not start the stream"
# The camera goes after 1.5 s; a second without frames later the viewer notices.
wait_reading "$wid" "Start" "$start_geom" 30 || fail "the stream did not stop when the camera went"
import -window "$wid" "$out/unplugged.png"
brightness="$(view_brightness "$out/unplugged.png")"
echo "unplugged: view brightness $brightness"
if ! awk -v b="$brightness" 'BEGIN { exit !(b < 0.3) }'; then
    fail "the view is not dimmed after the camera went (see $out/unplugged.png)"
fi
if ! grep -q "camera was disconnected" "$out/unplug.log"; then
    fail "the disconnection was not reported on standard error"
fi
# Start tries once and stays; the slider still answers.
click "$wid" "${start_xy[@]}"
sleep 1
wait_reading "$wid" "Start" "$start_geom" 10 || fail "Start without a camera changed the button"
click "$wid" "${slider_xy[@]}"
xdotool key --window "$wid" End
wait_reading "$wid" "4999" "$depth_geom" 30 || fail "the slider's label did not reach 4999"
click "$wid" "${exit_xy[@]}"
wait_exit "$pid" 60
if [ "$exit_status" != "0" ]; then
    fail "Exit after unplugging: viewer ended with '${exit_status}', expected 0"
fi
if [ "$(grep -c "camera was disconnected" "$out/unplug.log")" -ne 1 ]; then
    fail "the disconnection was reported more than once"
fi

# ---- 2: gone and back ----
ZOLVCAM_FPS=10 ZOLVCAM_UNPLUG_AFTER=100 ZOLVCAM_REPLUG_AFTER=3 "$viewer" >"$out/replug.log" 2>&1 &
pid=$!
if wid="$(find_window "$title")"; then
    click "$wid" "${start_xy[@]}"
    # Away for three seconds only: the viewer's own line says when it noticed, where reading
    # the button could miss so short a time on a loaded machine.
    wait_line "$out/replug.log" "camera was disconnected" 60 || fail "replug: the stream did not stop"
    import -window "$wid" "$out/away.png"
    # Back three seconds after it went, noticed within a second: streaming by itself. The
    # scene and the button are read from one screenshot: on a loaded machine reading the button
    # alone can take most of the connection's ten seconds, after which the camera goes again.
    back=false
    for _ in $(seq 60); do
        import -window "$wid" "$out/back.png"
        convert "$out/back.png" -crop "$view_geom" +repage "$out/back.ppm"
        if "$screen_check" "$out/back.ppm" >"$out/back.check" 2>&1; then
            back=true
            break
        fi
        sleep 0.5
    done
    cat "$out/back.check"
    if $back; then
        case "|$(read_region "$wid" text "$start_geom" "$out/back.png")" in
        *"|Stop|"*) ;;
        *) fail "replug: the scene is back but the button does not read 'Stop' (see $out/back.png)" ;;
        esac
    else
        fail "replug: the view does not show the scene again"
    fi
    click "$wid" "${exit_xy[@]}"
    wait_exit "$pid" 60
    [ "$exit_status" = "0" ] || fail "replug: viewer ended with '${exit_status}', expected 0"
else
    fail "replug: the viewer window did not appear"
    kill -9 "$pid" 2>/dev/null
fi

if [ "$failures" -ne 0 ]; then
    cat "$out/unplug.log" "$out/replug.log" >&2
    echo "$failures check(s) failed; screenshots in $out" >&2
    exit 1
fi
echo "unplugging and replugging: all checks passed"
