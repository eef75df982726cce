#!/usr/bin/env bash
# Whole-process cost of the running viewer: its CPU time (all threads, the stand-in camera's
# worker included) per second of wall time, with the stream stopped and while streaming.
# Usage: bench/process_cost.sh [VIEWER] [SECONDS]
#   VIEWER   defaults to build/default/bin/zolvEYE3DUSB_Sample (the stand-in camera library
#            is loaded from the viewer's directory); a Windows build's .exe runs under Wine
#            (WINE names the loader, default /usr/lib/wine/wine64, in a prefix of its own under
#            build/cost-wine unless WINEPREFIX names one)
#   SECONDS  length of each measurement, default 10
# Runs on a virtual X display of its own (xvfb-run); the display server's own work is not
# counted, only the viewer process's. Under Wine the Wine server's work (every message and
# every post goes through it) is reported beside the process's, not in it.
set -euo pipefail

if [ "${ZOLV_COST_ON_XVFB:-}" != 1 ]; then
    export ZOLV_COST_ON_XVFB=1
    exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1024x768x24 -noreset" "$0" "$@"
fi

root="$(cd "$(dirname "$0")/.." && pwd)"
viewer="${1:-$root/build/default/bin/zolvEYE3DUSB_Sample}"
seconds="${2:-10}"
if [ ! -x "$viewer" ]; then
    echo "process_cost: no viewer at $viewer (build the default preset first)" >&2
    exit 2
fi

# Window title, control positions, find_window and click, shared with the end-to-end tests.
source "$root/tests/e2e/e2e_lib.sh"
ticks_per_second="$(getconf CLK_TCK)"

on_wine=false
case "$viewer" in
*.exe)
    on_wine=true
    wine="${WINE:-/usr/lib/wine/wine64}"
    if [ ! -x "$wine" ]; then
        wine="$(command -v wine64 || command -v wine || true)"
    fi
    if [ -z "$wine" ]; then
        echo "process_cost: no Wine to run $viewer (scripts/setup.sh wine64)" >&2
        exit 2
    fi
    out="$root/build/cost-wine"
    mkdir -p "$out"
    # WINEPREFIX, the quiet defaults, wine_start, the dialog's base units.
    source "$root/tests/e2e/wine_lib.sh"
    ;;
esac

# The Wine server that serves $WINEPREFIX: the one working in the folder Wine names after the
# prefix's device and inode (under a temporary folder whose name differs between builds).
prefix_server_pid() {
    local dir pid
    dir="server-$(stat -c %D "$WINEPREFIX")-$(printf %x "$(stat -c %i "$WINEPREFIX")")"
    for pid in $(pgrep -x wineserver; pgrep -x wineserver64); do
        if [ "$(basename "$(readlink "/proc/$pid/cwd" 2>/dev/null)")" = "$dir" ]; then
            echo "$pid"
            return 0
        fi
    done
    return 1
}

# A desktop session loads X resources (xrdb, or its settings daemon for the font resolution).
# Without any, Xlib reads ~/.Xdefaults afresh on every lookup, which under Wine is dozens of
# failed file opens a frame: a cost of the bare virtual display, not of the viewer.
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t96\n')"

# The stand-in camera at 30 frames per second; two hands unless the caller picks another scene
# (ZOLVCAM_SCENE=hand or empty), so the overlay has two objects.
export ZOLVCAM_FPS=30
export ZOLVCAM_SCENE="${ZOLVCAM_SCENE:-two-hands}"

# utime + stime in clock ticks of a process ($1) or of one of its threads ($1/task/TID); the
# command name may hold spaces and parentheses, so fields are counted after its closing
# parenthesis.
cpu_ticks() {
    local stat rest
    stat="$(cat "/proc/$1/stat")"
    rest="${stat##*) }"
    # rest starts at field 3 (state): utime is field 14, stime field 15.
    awk '{ print $12 + $13 }' <<<"$rest"
}

# Every thread's "id name ticks", one a line.
thread_ticks() {
    local task
    for task in /proc/"$1"/task/*; do
        [ -r "$task/stat" ] || continue
        echo "${task##*/} $(tr ' ' '_' <"$task/comm") $(cpu_ticks "$1/task/${task##*/}" 2>/dev/null || echo 0)"
    done
}

# CPU per wall second over $2 seconds as a percentage of one core: the whole process, the
# window thread (the one whose id is the process id: dialog, frame handling and painting) and
# the rest (the camera library's worker and the toolkit's helper threads). With
# ZOLV_COST_THREADS=1 every thread that used any CPU is listed too.
measure() {
    local pid="$1" secs="$2" t0 t1 c0 c1 m0 m1 s0=0 s1=0 before after
    before="$(thread_ticks "$pid")"
    c0="$(cpu_ticks "$pid")"
    m0="$(cpu_ticks "$pid/task/$pid")"
    [ -z "$server_pid" ] || s0="$(cpu_ticks "$server_pid")"
    t0="$(date +%s.%N)"
    sleep "$secs"
    c1="$(cpu_ticks "$pid")"
    m1="$(cpu_ticks "$pid/task/$pid")"
    [ -z "$server_pid" ] || s1="$(cpu_ticks "$server_pid")"
    t1="$(date +%s.%N)"
    after="$(thread_ticks "$pid")"
    awk -v c="$((c1 - c0))" -v m="$((m1 - m0))" -v hz="$ticks_per_second" -v t0="$t0" \
        -v t1="$t1" 'BEGIN { w = t1 - t0
        printf "%6.2f %%  (window thread %.2f %%, other threads %.2f %%)", 100 * c / hz / w,
               100 * m / hz / w, 100 * (c - m) / hz / w }'
    if [ -n "$server_pid" ]; then
        awk -v s="$((s1 - s0))" -v hz="$ticks_per_second" -v t0="$t0" -v t1="$t1" \
            'BEGIN { printf "  Wine server %.2f %%", 100 * s / hz / (t1 - t0) }'
    fi
    if [ "${ZOLV_COST_THREADS:-}" = 1 ]; then
        awk -v hz="$ticks_per_second" -v w="$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" \
            'NR == FNR { seen[$1] = $3; next }
             { d = $3 - ($1 in seen ? seen[$1] : 0)
               if (d > 0) printf "\n      thread %s %s: %.2f %%", $1, $2, 100 * d / hz / w }' \
            <(echo "$before") <(echo "$after")
    fi
}

server_pid=""
if $on_wine; then
    wine_begin || exit 1 # its EXIT trap ends every process of the prefix
    wine_start "$out/viewer.log" "$viewer"
    server_pid="$(prefix_server_pid || true)"
else
    "$viewer" &
    pid=$!
    stop_viewer() {
        if kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    }
    trap stop_viewer EXIT
fi

if ! wid="$(find_window "$title" 60)"; then
    echo "process_cost: the viewer's window did not appear" >&2
    exit 1
fi
if $on_wine; then
    # Wine's dialog font has base units of its own: the buttons' places come from the window.
    base_units "$wid"
    start_xy=("$(du_x 388)" "$(du_y 403)")
    exit_xy=("$(du_x 449)" "$(du_y 403)")
fi
sleep 2 # start-up done
idle="$(measure "$pid" "$seconds")"

click "$wid" "${start_xy[@]}"
sleep 2 # the stream settles
streaming="$(measure "$pid" "$seconds")"

click "$wid" "${start_xy[@]}" # Stop
sleep 1
stopped="$(measure "$pid" "$seconds")"

click "$wid" "${exit_xy[@]}"
for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done

cpu_model="$(lscpu | sed -n 's/^Model name:[[:space:]]*//p' | head -n 1)"
echo "viewer process CPU, % of one core (${seconds} s each, ${cpu_model}, $(nproc) cores$($on_wine && echo ", under Wine")):"
echo "  before Start:                 ${idle}"
printf '  streaming 30 fps, %-11s %s\n' "${ZOLVCAM_SCENE}:" "${streaming}"
echo "  after Stop:                   ${stopped}"
