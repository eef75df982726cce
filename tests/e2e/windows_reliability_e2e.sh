#!/usr/bin/env bash
# End to end on Windows, under Wine on a virtual X display of its own: the viewer ends in
# bounded time whatever its camera library does (tests/stuckcam).
# Usage: windows_reliability_e2e.sh WINE VIEWER_EXE STUCK_DLL OUTDIR
#  1. A library thread that keeps running after ExitZolvCam: 20 of 20 runs end with status 0
#     on Esc (the library stays mapped until the process ends).
#  2. Esc while ExitZolvCam, or ZOLV_StopCam, never returns: the process still ends within
#     10 s, with status 1 and one line naming the call.
#  3. The session ends (wineboot --end-session) and ExitZolvCam never returns: the process
#     ends within 10 s with one line naming the call.
set -uo pipefail

if [ $# -ne 4 ]; then
    echo "usage: $0 WINE VIEWER_EXE STUCK_DLL OUTDIR" >&2
    exit 2
fi
source "$(dirname "$0")/e2e_lib.sh"
own_display "$0" "$@"

wine="$1"
case "$wine" in */*) wine="$(abs "$wine")" ;; esac
out="$(abs "$4")"
mkdir -p "$out"
# The viewer loads the library from its own folder: both go into one of their own.
dir="$out/stuck"
rm -rf "$dir" && mkdir -p "$dir"
cp "$(abs "$2")" "$dir/"
cp "$(abs "$3")" "$dir/zolvEYE_CAM.dll"
viewer="$dir/$(basename "$2")"

source "$(dirname "$0")/wine_lib.sh"

wine_begin || exit 1

# Escape to the viewer's window, once it is there; false when it never came.
escape_viewer() {
    local wid
    wid="$(find_window "$title" 60)" || return 1
    base_units "$wid"
    focus_dialog "$wid"
    xdotool key Escape
}

# ---- 1: a thread that outlives ExitZolvCam ----
clean=0
for i in $(seq 20); do
    log="$out/stray-$i.log"
    STUCKCAM_STRAY=1 wine_start "$log" "$viewer"
    escape_viewer || echo "stray $i: the viewer window did not appear"
    wait_exit "$pid" 60
    if [ "$exit_status" = 0 ] && grep -q "stuckcam: ExitZolvCam" "$log"; then
        clean=$((clean + 1))
    else
        echo "stray $i: status $exit_status (see $log)"
    fi
done
echo "stray thread: $clean of 20 exits clean"
[ "$clean" = 20 ] || fail "stray thread: only $clean of 20 exits clean"

# ---- 2: a teardown call that never returns ----
for entry in ExitZolvCam ZOLV_StopCam; do
    log="$out/hang-$entry.log"
    STUCKCAM_HANG="$entry" wine_start "$log" "$viewer"
    if escape_viewer; then
        t0=$SECONDS
        wait_exit "$pid" 30
        took=$((SECONDS - t0))
        echo "hang $entry: status $exit_status after ${took} s: $(grep -v '^stuckcam' "$log" |
            tr -d '\r' | tail -n 1)"
        [ "$exit_status" = 1 ] || fail "hang $entry: status '$exit_status', expected 1"
        [ "$took" -le 10 ] || fail "hang $entry: took ${took} s, more than 10"
        grep -q "but $entry of the camera library did not return" "$log" ||
            fail "hang $entry: no line naming $entry (see $log)"
    else
        fail "hang $entry: the viewer window did not appear"
    fi
done

# ---- 3: the session ends and ExitZolvCam never returns ----
log="$out/session-end.log"
STUCKCAM_HANG=ExitZolvCam wine_start "$log" "$viewer"
if find_window "$title" 60 >/dev/null; then
    t0=$SECONDS
    timeout 60 "$wine" wineboot --end-session >"$out/end-session.log" 2>&1 &
    wait_exit "$pid" 30
    took=$((SECONDS - t0))
    echo "session end: status $exit_status after ${took} s: $(grep -v '^stuckcam' "$log" |
        tr -d '\r' | tail -n 1)"
    [ "$took" -le 10 ] || fail "session end: took ${took} s, more than 10"
    grep -q "the session ended, but ExitZolvCam of the camera library did not return" "$log" ||
        fail "session end: no line naming ExitZolvCam (see $log)"
else
    fail "session end: the viewer window did not appear"
fi

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "the Windows viewer ended in bounded time whatever its library did"
