#!/usr/bin/env bash
# The Linux viewer and the Windows viewer under Wine show the very same view pixels for the same
# frames: both stream the stand-in camera with one seed until it stops after a fixed number of
# frames, and the frozen views are compared byte for byte.
# Usage: same_view.sh LINUX_VIEWER WINE WINDOWS_VIEWER_EXE OUTDIR
set -uo pipefail

if [ "${ZOLV_E2E_ON_XVFB:-}" != 1 ]; then
    export ZOLV_E2E_ON_XVFB=1
    exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1024x768x24 -noreset" "$0" "$@"
fi

linux_viewer="$1"
wine="$2"
windows_viewer="$3"
out="$4"
mkdir -p "$out"
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-$out/wineprefix}"
source "$(dirname "$0")/e2e_lib.sh"

# Slow frames, so that no frame is merged into the next and both trails hold the same peaks.
export ZOLVCAM_FPS=5 ZOLVCAM_UNPLUG_AFTER=12 ZOLVCAM_SCENE=two-hands ZOLVCAM_SEED=7
frozen_after=5 # seconds: 12 frames at 5 a second, and some to spare

# run_frozen NAME COMMAND... : Start, wait for the last frame, keep the view as $out/NAME.ppm
run_frozen() {
    local name="$1" wid geom w h bx by left top
    shift
    "$@" >"$out/$name.log" 2>&1 &
    local pid=$!
    if ! wid="$(find_window "$title" 60)"; then
        fail "$name: the viewer window did not appear"
        kill -9 "$pid" 2>/dev/null
        return
    fi
    geom="$(xdotool getwindowgeometry "$wid" | awk '/Geometry/ { print $2 }')"
    w="${geom%x*}"
    h="${geom#*x}"
    # The dialog's client area is 517 x 447 dialog units; the view lies 16 pixels inside the
    # image frame at 7, 10 dialog units (rounded as MulDiv rounds).
    bx=$(((w * 8 + 517) / 1034))
    by=$(((h * 16 + 447) / 894))
    left=$(((7 * bx * 2 + 4) / 8 + 16))
    top=$(((10 * by * 2 + 8) / 16 + 16))
    # Focus with a click on the dialog's background, then Enter presses Start.
    xdotool mousemove --window "$wid" $((w - 6)) 6 click 1
    sleep 0.3
    xdotool key Return
    sleep "$frozen_after"
    import -window "$wid" "$out/$name.png"
    convert "$out/$name.png" -crop "640x480+${left}+${top}" +repage "$out/$name.ppm"
    xdotool mousemove --window "$wid" $((w - 6)) 6 click 1
    xdotool key Escape
    wait_exit "$pid" 60
}

run_frozen linux "$linux_viewer"
"$wine" cmd /c exit >/dev/null 2>&1 # the Wine prefix, made before timing matters
run_frozen windows "$wine" "$windows_viewer"

if [ -s "$out/linux.ppm" ] && [ -s "$out/windows.ppm" ]; then
    if cmp -s "$out/linux.ppm" "$out/windows.ppm"; then
        echo "the Linux and the Windows viewer show the same view, pixel for pixel"
    else
        differing="$(compare -metric AE "$out/linux.ppm" "$out/windows.ppm" "$out/diff.png" 2>&1)"
        fail "the views differ in ${differing} pixels (see $out/diff.png)"
    fi
else
    fail "no view to compare (see $out)"
fi
[ "$failures" -eq 0 ]
