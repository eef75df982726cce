#!/usr/bin/env bash
# End to end: the viewer with a camera library that posts 1000 frames a second for 10 seconds
# and answers every frame with values it must survive, while the user flips every view option.
# The viewer stays alive and responsive, and Exit ends it with status 0.
# Usage: hostile_e2e.sh VIEWER HOSTILE_LIBRARY OUTDIR   (starts its own virtual X display)
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
own_display "$0" "$@"

viewer="$1"
library="$2"
out="$3"
mkdir -p "$out"

# The viewer loads the library from its own directory, so both go into one of their own.
dir=""
scratch_dir dir
cp "$viewer" "$dir/"
cp "$library" "$dir/libzolvEYE_CAM.so"
exe="$dir/$(basename "$viewer")"

HOSTILECAM_RATE=1000 "$exe" >"$out/hostile.log" 2>&1 &
pid=$!
if ! wid="$(find_window "$title")"; then
    fail "the viewer window did not appear"
    kill -9 "$pid" 2>/dev/null
    cat "$out/hostile.log" >&2
    exit 1
fi

# Ten seconds of posts at 1000 a second (they started with the connection), with every view
# option switched on and off meanwhile; each Start loads another nonsense depth table.
end=$((SECONDS + 10))
round=0
while [ "$SECONDS" -lt "$end" ] && kill -0 "$pid" 2>/dev/null; do
    case $((round % 8)) in
    0) click "$wid" "${start_xy[@]}" ;;
    1) click "$wid" "${raw_xy[@]}" ;;
    2) click "$wid" "${rgb_xy[@]}" ;;
    3) click "$wid" "${view_xy[@]}" ;;
    4) click "$wid" "${segment_xy[@]}" ;;
    5) click "$wid" "${trace_xy[@]}" ;;
    6) click "$wid" "${object_xy[@]}" ;;
    7) click "$wid" "${view_xy[@]}" ;;
    esac
    round=$((round + 1))
    sleep 0.3
done
if ! kill -0 "$pid" 2>/dev/null; then
    fail "the viewer ended under the hostile library"
else
    import -window "$wid" "$out/hostile.png"
    state=stopped
    if wait_reading "$wid" "Stop" "$start_geom" 5 2>/dev/null; then
        state=running
    fi
    check_responsive "$wid" 4999 "$state"
    click "$wid" "${exit_xy[@]}"
    wait_exit "$pid" 60
    if [ "$exit_status" != "0" ]; then
        fail "Exit under the hostile library: viewer ended with '${exit_status}', expected 0"
    fi
fi

if [ "$failures" -ne 0 ]; then
    tail -n 50 "$out/hostile.log" >&2
    echo "$failures check(s) failed; screenshots in $out" >&2
    exit 1
fi
echo "hostile library: all checks passed"
