#!/usr/bin/env bash
# Builds what is missing and starts the viewer with the stand-in camera.
#
# With a display ($DISPLAY set) the viewer simply opens. Without one it runs on a virtual X
# server: Start is pressed, the picture is left running for a few seconds, a screenshot of the
# window is saved (its path is printed), Exit is pressed and the viewer's exit status returned.
# It builds with the release preset (no tests), so it installs only what building and running
# need; without a display, also the virtual X server and the tools that drive it.
#   ZOLV_SCREENSHOT   where to save the screenshot (default build/release/viewer.png)
#   ZOLV_RUN_SECONDS  how long to let it run before the screenshot (default 4)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
exe="$root/build/release/bin/zolvEYE3DUSB_Sample"
title="zolvEYE3DUSB Sample Object"

# Client-pixel centres of the "Start" and "Exit" buttons (dialog units through the 8-point
# shell font's base units: x * 6 / 4, y * 13 / 8).
start_x=582
exit_x=673
buttons_y=655

headless_session() {
    local shot="${ZOLV_SCREENSHOT:-$root/build/release/viewer.png}"
    local seconds="${ZOLV_RUN_SECONDS:-4}"
    "$exe" &
    local pid=$!
    local wid="" box=""
    for _ in $(seq 150); do
        wid="$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1 || true)"
        [ -n "$wid" ] && break
        # A message box during start-up (no library, no camera) holds the focus: keep a picture
        # of it, then press its OK button as a user would.
        box="$(xdotool search --onlyvisible --name "^$(basename "$exe")\$" 2>/dev/null |
            head -n 1 || true)"
        if [ -n "$box" ]; then
            mkdir -p "$(dirname "$shot")"
            import -window "$box" "${shot%.png}-message.png"
            echo "run: the viewer showed a message box, saved to ${shot%.png}-message.png"
            xdotool key Return
            sleep 0.5
        fi
        sleep 0.1
    done
    if [ -z "$wid" ]; then
        echo "run: the viewer window did not appear" >&2
        kill "$pid" 2>/dev/null || true
        wait "$pid" || true
        return 1
    fi
    xdotool mousemove --window "$wid" "$start_x" "$buttons_y" click 1
    sleep "$seconds"
    mkdir -p "$(dirname "$shot")"
    import -window "$wid" "$shot"
    echo "run: screenshot saved to $shot"
    xdotool mousemove --window "$wid" "$exit_x" "$buttons_y" click 1
    local status=0
    wait "$pid" || status=$?
    echo "run: viewer exited with status $status"
    return "$status"
}

if [ "${1:-}" = "--headless-session" ]; then
    headless_session
    exit $?
fi

cd "$root"
if [ -n "${DISPLAY:-}" ]; then
    scripts/setup.sh build
else
    scripts/setup.sh build headless
fi
cmake --preset release >/dev/null
cmake --build --preset release --target zolvEYE3DUSB_Sample

if [ -n "${DISPLAY:-}" ]; then
    exec "$exe"
fi
# A random first display number keeps two runs started at the same moment from both taking :99.
exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1024x768x24 -noreset" "$0" --headless-session
