# Helpers for end-to-end scripts that drive the Windows viewer under Wine on a virtual X display.
# Sourced after e2e_lib.sh, with $wine (the Wine loader) and $out (an absolute folder) set.
# shellcheck shell=bash
: "${wine:?the Wine loader}" "${out:?the output folder}"

# Wine's settings unless the caller gave them: no debug output; no offer to install Mono or
# Gecko, which would wait for a click nobody makes; a prefix of the run's own.
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES-mscoree,mshtml=}"
export WINEPREFIX="${WINEPREFIX:-$out/wineprefix}"
case "$WINEPREFIX" in
/*) ;;
*) WINEPREFIX="$PWD/$WINEPREFIX" ;; # Wine takes absolute prefixes only
esac
wineserver_bin="$(dirname "$(command -v "$wine" || echo "$wine")")/wineserver"
if [ ! -x "$wineserver_bin" ]; then
    wineserver_bin=wineserver
fi

wine_pids=()

# Makes the prefix (or brings it up to date) before any timing matters; false when Wine cannot
# start at all, so the caller stops instead of waiting for windows that never come.
wine_begin() {
    on_exit wine_end
    if ! timeout 300 "$wine" wineboot --init >"$out/wineboot.log" 2>&1; then
        fail "Wine could not start in $WINEPREFIX (see $out/wineboot.log)"
        return 1
    fi
}

# Runs a Windows program in the background, remembered so that none outlives the script.
wine_start() { # log program arguments...
    local log="$1"
    shift
    "$wine" "$@" >"$log" 2>&1 &
    pid=$!
    wine_pids+=("$pid")
}

# The prefix's processes belong to this display: every one must have ended before the display
# goes, or the next run of the same prefix inherits a desktop without a display.
wine_end() {
    local p
    for p in "${wine_pids[@]}"; do
        kill -9 "$p" 2>/dev/null
    done
    if ! timeout 60 "$wineserver_bin" -w; then
        "$wineserver_bin" -k 2>/dev/null
    fi
}

# The Windows name of a file, for the Windows programs the script runs.
windows_path() {
    "$wine" winepath -w "$1" 2>/dev/null | tr -d '\r'
}

# Dialog units to client pixels with the running dialog's base units, rounded as MulDiv
# rounds. Wine's dialog font has other base units than Windows' and Linux's, so they come
# from the window: its X window is the client area, 517 x 447 dialog units.
base_units() { # window -> client_w, client_h, base_x, base_y
    local geom
    geom="$(xdotool getwindowgeometry "$1" | awk '/Geometry/ { print $2 }')"
    client_w="${geom%x*}"
    client_h="${geom#*x}"
    base_x=$(((client_w * 4 * 2 + 517) / (517 * 2)))
    base_y=$(((client_h * 8 * 2 + 447) / (447 * 2)))
}
du_x() { echo $((($1 * base_x * 2 + 4) / 8)); }
du_y() { echo $((($1 * base_y * 2 + 8) / 16)); }

# A crop geometry (WxH+X+Y) for the rectangle x, y, cx, cy in dialog units.
du_geom() {
    local x y
    x="$(du_x "$1")"
    y="$(du_y "$2")"
    echo "$(($(du_x $(($1 + $3))) - x))x$(($(du_y $(($2 + $4))) - y))+$x+$y"
}

# Focus for keys: a click on the dialog's own background (top right corner, no control there).
focus_dialog() {
    xdotool mousemove --window "$1" $((client_w - 6)) 6 click 1
    sleep 0.3
}

# The view: 640 x 480 pixels, 16 inside the image frame at 7, 10 dialog units.
view_geom() {
    echo "640x480+$(($(du_x 7) + 16))+$(($(du_y 10) + 16))"
}

# wine_run_frozen NAME COMMAND... : Start, wait until the last frame has been shown (no change
# for $quiet_for seconds, $frozen_after seconds after Start at the earliest), keep the view as
# $out/NAME.ppm and the one before its last change as $out/NAME.before.ppm; Esc then ends the
# viewer with status 0.
wine_run_frozen() {
    local name="$1" wid
    shift
    "$@" >"$out/$name.log" 2>&1 &
    pid=$!
    wine_pids+=("$pid")
    if ! wid="$(find_window "$title" 60)"; then
        fail "$name: the viewer window did not appear"
        return
    fi
    base_units "$wid"
    focus_dialog "$wid"
    xdotool key Return # the default button: Start
    wait_frozen "$wid" "$name" "$(view_geom)"
    focus_dialog "$wid"
    xdotool key Escape
    wait_exit "$pid" 60
    if [ "$exit_status" != "0" ]; then
        fail "$name: the viewer ended with '${exit_status}', expected 0"
        tail -n 20 "$out/$name.log" >&2
    fi
}
