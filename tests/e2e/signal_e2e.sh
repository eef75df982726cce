#!/usr/bin/env bash
# End to end: SIGTERM, SIGINT and SIGHUP end a streaming viewer the way Exit does. The stand-in
# camera tells its connection's life on standard error (ZOLVCAM_TRACE=1): the stream is stopped
# and the connection closed before the process ends, and the status says which signal it was.
# Usage: signal_e2e.sh VIEWER OUTDIR   (starts its own virtual X display)
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
own_display "$0" "$@"

viewer="$1"
out="$2"
mkdir -p "$out"

for signal in TERM INT HUP; do
    log="$out/viewer-$signal.log"
    ZOLVCAM_TRACE=1 ZOLVCAM_FPS=10 "$viewer" >"$log" 2>&1 &
    pid=$!
    if ! wid="$(find_window "$title")"; then
        fail "SIG$signal: the viewer window did not appear"
        kill -9 "$pid" 2>/dev/null
        continue
    fi
    click "$wid" "${start_xy[@]}"
    # Streaming: the camera was started.
    for _ in $(seq 100); do
        grep -q "ZOLV_StartCam" "$log" && break
        sleep 0.1
    done
    sleep 1
    kill -s "$signal" "$pid"
    wait_exit "$pid" 30
    expected=$((128 + $(kill -l "$signal")))
    if [ "$exit_status" != "$expected" ]; then
        fail "SIG$signal: viewer ended with '$exit_status', expected $expected"
    fi
    calls="$(grep -o 'InitZolvCam\|ZOLV_StartCam\|ZOLV_StopCam\|ExitZolvCam' "$log" | tr '\n' ' ')"
    echo "SIG$signal: status $exit_status; the camera saw: $calls"
    case "$calls" in
    *"ZOLV_StartCam ZOLV_StopCam"*"ExitZolvCam "*) ;;
    *) fail "SIG$signal: the stream was not stopped and the connection not closed (see $log)" ;;
    esac
done

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "every termination signal ended the viewer the way Exit does"
