#!/usr/bin/env bash
# End to end: the camera disappears while streaming. The viewer keeps answering: Stop, Start,
# the slider and Exit still work, and it ends with status 0.
# Usage (under xvfb-run -a): unplug_e2e.sh VIEWER OUTDIR
set -uo pipefail

viewer="$1"
out="$2"
mkdir -p "$out"
. "$(dirname "$0")/e2e_lib.sh"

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
# Well past the fifteenth frame even on a slow machine: the camera is gone by now.
sleep 5
if ! kill -0 "$pid" 2>/dev/null; then
    fail "the viewer ended when the camera went away"
else
    import -window "$wid" "$out/unplugged.png"
    check_responsive "$wid" 4999 running
    click "$wid" "${exit_xy[@]}"
    wait_exit "$pid" 60
    if [ "$exit_status" != "0" ]; then
        fail "Exit after unplugging: viewer ended with '${exit_status}', expected 0"
    fi
fi

if [ "$failures" -ne 0 ]; then
    cat "$out/unplug.log" >&2
    echo "$failures check(s) failed; screenshots in $out" >&2
    exit 1
fi
echo "unplugging: all checks passed"
