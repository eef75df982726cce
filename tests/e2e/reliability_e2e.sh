#!/usr/bin/env bash
# End to end: the viewer ends when asked and in bounded time whatever its camera library does,
# closes the camera when its display goes away, and says so plainly when there is no display.
# With a library that misbehaves in time (tests/stuckcam: STUCKCAM_HANG names an entry that
# never returns, STUCKCAM_STRAY=1 leaves a thread running after ExitZolvCam, STUCKCAM_POSTS=0
# never delivers a frame) and with the stand-in camera, whose trace (ZOLVCAM_TRACE=1) tells the
# connection's life. Every case runs on a virtual X display this script starts and stops.
# Usage: reliability_e2e.sh VIEWER STUCK_LIBRARY OUTDIR
set -uo pipefail

viewer="$1"
library="$2"
out="$3"
mkdir -p "$out"
. "$(dirname "$0")/e2e_lib.sh"

# The viewer loads the library from its own directory, so both go into one of their own.
dir=""
scratch_dir dir
xpids=()
stop_x_servers() {
    for p in "${xpids[@]}"; do
        kill "$p" 2>/dev/null
    done
}
on_exit stop_x_servers
cp "$viewer" "$dir/"
cp "$library" "$dir/libzolvEYE_CAM.so"
stuck="$dir/$(basename "$viewer")"

# Starts an X server on a free display: sets DISPLAY and xpid.
start_x() {
    local fifo="$out/displayfd"
    rm -f "$fifo"
    # -noreset: the server must not reset when one viewer leaves while the next connects.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fifo" 2>"$out/xvfb.log" &
    xpid=$!
    xpids+=("$xpid")
    for _ in $(seq 100); do
        if [ -s "$fifo" ]; then
            export DISPLAY=":$(head -n 1 "$fifo")"
            return 0
        fi
        sleep 0.1
    done
    echo "cannot start Xvfb" >&2
    cat "$out/xvfb.log" >&2
    exit 1
}

# Runs the viewer with a hung entry until it is stuck there, asks it to end, and checks that it
# ends within 10 s with the status asked for and one line naming the entry.
#   $1 case name  $2 hung entry  $3 how it is reached: init | start | frame | exit-button
#   $4 how it is asked to end: TERM | INT | HUP | button   $5 status expected
stuck_case() {
    local name="$1" entry="$2" reach="$3" ask="$4" expected="$5" log="$out/$1.log" wid="" t0
    STUCKCAM_HANG="$entry" "$stuck" >"$log" 2>&1 &
    local pid=$!
    case "$reach" in
    init | frame) ;;
    *)
        if ! wid="$(find_window "$title")"; then
            fail "$name: the viewer window did not appear"
            kill -9 "$pid" 2>/dev/null
            return
        fi
        ;;
    esac
    [ "$reach" = start ] && click "$wid" "${start_xy[@]}"
    # Stuck in the entry itself, or streaming and reaching it only while ending (stop, exit).
    case "$reach" in
    init | frame)
        wait_line "$log" "stuckcam: $entry" || fail "$name: $entry was never called"
        sleep 0.5
        ;;
    start)
        wait_line "$log" "stuckcam: ZOLV_StartCam" || fail "$name: the stream was not started"
        sleep 0.5
        ;;
    esac
    t0=$SECONDS
    if [ "$ask" = button ]; then
        click "$wid" "${exit_xy[@]}"
    else
        kill -s "$ask" "$pid"
    fi
    wait_exit "$pid" 20
    local took=$((SECONDS - t0))
    echo "$name: status $exit_status after ${took} s: $(grep -v '^stuckcam' "$log" | tail -n 1)"
    [ "$exit_status" = "$expected" ] || fail "$name: status '$exit_status', expected $expected"
    [ "$took" -le 10 ] || fail "$name: took ${took} s, more than 10"
    [ "$(grep -c "did not return" "$log")" = 1 ] ||
        fail "$name: no one line saying that $entry did not return (see $log)"
    grep -q "but $entry of the camera library did not return" "$log" ||
        fail "$name: the line does not name $entry (see $log)"
}

start_x

# ---- 1: a hung entry; asked to end by a signal, or by Exit ----
#          case                 entry                reached      asked   status
stuck_case hang-init-term       InitZolvCam          init         TERM    143
stuck_case hang-start-term      ZOLV_StartCam        start        TERM    143
stuck_case hang-frame-term      ZOLV_GetPeakPos      frame        TERM    143
stuck_case hang-stop-int        ZOLV_StopCam         start        INT     130
stuck_case hang-exit-hup        ExitZolvCam          window       HUP     129
stuck_case hang-exit-button     ExitZolvCam          window       button  1
stuck_case hang-stop-button     ZOLV_StopCam         start        button  1

# ---- 2: a library thread that keeps running after ExitZolvCam: every exit clean ----
# These viewers end about a second after they start, twenty times, each with its leak check.
clean=0
for i in $(seq 20); do
    log="$out/stray-$i.log"
    STUCKCAM_STRAY=1 "$stuck" >"$log" 2>&1 &
    pid=$!
    if wid="$(find_window "$title")"; then
        click "$wid" "${exit_xy[@]}"
    else
        kill -s TERM "$pid"
    fi
    wait_exit "$pid" 20
    if [ "$exit_status" = 0 ] && grep -q "stuckcam: ExitZolvCam" "$log"; then
        clean=$((clean + 1))
    else
        echo "stray $i: status $exit_status (see $log)"
    fi
done
echo "stray thread: $clean of 20 exits clean"
[ "$clean" = 20 ] || fail "stray thread: only $clean of 20 exits clean"

# ---- 3: connected, yet no frame ever comes: the view says so ----
log="$out/no-frames.log"
STUCKCAM_POSTS=0 "$stuck" >"$log" 2>&1 &
pid=$!
if wid="$(find_window "$title")"; then
    click "$wid" "${start_xy[@]}"
    wait_line "$log" "stuckcam: ZOLV_StartCam" || fail "no-frames: the stream was not started"
    # Said after three seconds without a frame: white letters on a black view.
    found=""
    for _ in $(seq 20); do
        import -window "$wid" "$out/no-frames.png" 2>/dev/null
        white="$(convert "$out/no-frames.png" -crop "640x40+27+252" +repage -fill black \
            +opaque white -format "%[fx:mean]" info: 2>/dev/null)"
        if awk -v w="${white:-0}" 'BEGIN { exit !(w > 0.05) }'; then
            found=yes
            break
        fi
        sleep 0.5
    done
    [ -n "$found" ] || fail "no-frames: the view does not say that no frames come (see $out/no-frames.png)"
    reading="$(read_region "$wid" text "560x30+67+257")"
    echo "no-frames: the view reads '$reading'"
    case "$reading" in
    *FRAMES*CAMERA*) ;;
    *) fail "no-frames: the view does not read NO FRAMES FROM THE CAMERA" ;;
    esac
    click "$wid" "${exit_xy[@]}"
    wait_exit "$pid" 20
    [ "$exit_status" = 0 ] || fail "no-frames: Exit ended with '$exit_status', expected 0"
else
    fail "no-frames: the viewer window did not appear"
    kill -9 "$pid" 2>/dev/null
fi

# ---- 4: the display goes away mid-stream: the camera is still stopped and closed ----
log="$out/display-gone.log"
ZOLVCAM_TRACE=1 ZOLVCAM_FPS=10 "$viewer" >"$log" 2>&1 &
pid=$!
if wid="$(find_window "$title")"; then
    click "$wid" "${start_xy[@]}"
    wait_line "$log" "ZOLV_StartCam" || fail "display-gone: the stream was not started"
    sleep 1
    kill -s KILL "$xpid"
    wait "$xpid" 2>/dev/null
    wait_exit "$pid" 20
    calls="$(grep -o 'ZOLV_StartCam\|ZOLV_StopCam\|ExitZolvCam' "$log" | tr '\n' ' ')"
    echo "display-gone: status $exit_status; the camera saw: $calls"
    case "$exit_status" in
    0 | timeout) fail "display-gone: status '$exit_status', expected a failure status" ;;
    esac
    case "$calls" in
    *"ZOLV_StartCam ZOLV_StopCam ExitZolvCam "*) ;;
    *) fail "display-gone: the stream was not stopped and the connection not closed (see $log)" ;;
    esac
else
    fail "display-gone: the viewer window did not appear"
    kill -9 "$pid" 2>/dev/null
fi

# ---- 5: no display at start: one plain line and status 1, not Qt's abort ----
#   case           how the display is named
for case_line in "unset-display|" "dead-display|:$((20000 + RANDOM % 9999))"; do
    name="${case_line%%|*}"
    display="${case_line#*|}"
    log="$out/$name.log"
    if [ -z "$display" ]; then
        env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$viewer" >"$log" 2>&1 &
    else
        env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" "$viewer" >"$log" 2>&1 &
    fi
    pid=$!
    wait_exit "$pid" 30
    echo "$name: status $exit_status: $(head -n 1 "$log")"
    [ "$exit_status" = 1 ] || fail "$name: status '$exit_status', expected 1"
    [ "$(wc -l <"$log")" = 1 ] || fail "$name: not one line (see $log)"
    grep -q "cannot open the display" "$log" || fail "$name: the line does not say so (see $log)"
done

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "the viewer ended when asked, in bounded time, whatever its library and display did"
