#!/usr/bin/env bash
# End to end on Windows: the built .exe with the stand-in DLL beside it, under Wine on a
# virtual X display of its own.
# Usage: windows_e2e.sh WINE VIEWER_EXE SCREEN_CHECK_EXE OUTDIR [HOSTILE_DLL]
#  1. Enter presses Start; a few seconds later the view shows the coloured scene with its
#     overlay and the rate label reads close to the camera's rate.
#  2. Esc ends the viewer with status 0.
#  3. Without a camera, and without the library, the viewer says so in a message box and still
#     ends with status 0.
#  4. With a library that posts 1000 frames a second, the controls still answer and Esc ends
#     the viewer with status 0.
# Wine's dialog font has other base units than Windows', so positions come from the running
# dialog's size, never from Linux pixels.
set -uo pipefail

if [ "${ZOLV_E2E_ON_XVFB:-}" != 1 ]; then
    export ZOLV_E2E_ON_XVFB=1
    exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1024x768x24 -noreset" "$0" "$@"
fi

wine="$1"
viewer="$2"
screen_check="$3"
out="$4"
hostile_dll="${5:-}"
mkdir -p "$out"
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-$out/wineprefix}"

source "$(dirname "$0")/e2e_lib.sh"
box_caption="$(basename "$viewer" .exe)"

# Dialog units to client pixels with the running dialog's base units, rounded as MulDiv rounds.
# The dialog's X window is its client area, 517 x 447 dialog units: its size gives the units.
base_units() { # window -> client_w, client_h, base_x, base_y
    local geom
    geom="$(xdotool getwindowgeometry "$1" | awk '/Geometry/ { print $2 }')"
    client_w="${geom%x*}"
    client_h="${geom#*x}"
    base_x=$(((client_w * 4 * 2 + 517) / (517 * 2)))
    base_y=$(((client_h * 8 * 2 + 447) / (447 * 2)))
}
du_x() { echo $(((($1) * base_x * 2 + 4) / 8)); }
du_y() { echo $(((($1) * base_y * 2 + 8) / 16)); }

# Focus for keys: a click on the dialog's own background (top right corner, no control there).
focus_dialog() {
    xdotool mousemove --window "$1" $((client_w - 6)) 6 click 1
    sleep 0.3
}

# Wine's dialog font is small and hinted differently from Linux's: more enlargements vote.
read_rate() { # screenshot -> the number in the rate label
    local geom="$(($(du_x 35) + 4))x$(($(du_y 8) + 2))+$(($(du_x 321) - 2))+$(($(du_y 403) - 1))"
    local readings=() variant
    for variant in "300% 20" "400% 30" "500% 50" "600% 40" "800% 60"; do
        set -- "$1" $variant
        convert "$1" -crop "$geom" +repage -colorspace Gray -resize "$2" \
            -bordercolor white -border "$3" "$out/fps.png"
        readings+=("$(tesseract "$out/fps.png" stdout --psm 7 \
            -c tessedit_char_whitelist=0123456789 2>/dev/null | tr -cd '0-9')")
    done
    printf '%s\n' "${readings[@]}" | grep -v '^$' | sort | uniq -c | sort -rn |
        awk 'NR == 1 { print $2 }'
}

box_text() { # window -> what the message box says
    import -window "$1" "$out/box.png"
    convert "$out/box.png" -colorspace Gray -resize 300% png:- |
        tesseract stdin stdout --psm 6 2>/dev/null | tr '\n' ' '
}

expect_box() { # pid text-pattern what
    local box text
    if ! box="$(find_window "$box_caption" 60)"; then
        fail "$3: no message box titled '$box_caption' appeared"
        return
    fi
    text="$(box_text "$box")"
    echo "$3: the message box reads: $text"
    case "$text" in
    *$2*) ;;
    *) fail "$3: the message box does not say '$2'" ;;
    esac
    xdotool windowfocus --sync "$box" 2>/dev/null
    xdotool key Return
}

end_with_escape() { # pid what log
    local wid
    if wid="$(find_window "$title" 60)"; then
        base_units "$wid"
        focus_dialog "$wid"
        xdotool key Escape
    else
        fail "$2: the viewer window did not appear"
    fi
    wait_exit "$1" 60
    if [ "$exit_status" != "0" ]; then
        fail "$2: viewer ended with '${exit_status}', expected 0"
        cat "$3" >&2
    fi
}

# The Wine prefix is made once, before any timing matters.
"$wine" cmd /c exit >/dev/null 2>&1

# ---- 1 and 2: the running picture, then Esc ----
fps=10
ZOLVCAM_FPS=$fps "$wine" "$viewer" >"$out/viewer1.log" 2>&1 &
pid=$!
if wid="$(find_window "$title" 60)"; then
    base_units "$wid"
    echo "dialog client area ${client_w}x${client_h}, base units ${base_x}x${base_y}"
    focus_dialog "$wid"
    xdotool key Return # the default button: Start
    sleep 4
    import -window "$wid" "$out/running.png"
    view_geom="640x480+$(($(du_x 7) + 16))+$(($(du_y 10) + 16))"
    convert "$out/running.png" -crop "$view_geom" +repage "$out/view.ppm"
    if ! "$wine" "$screen_check" "$out/view.ppm"; then
        fail "the view does not show the coloured scene with its overlay (see $out/running.png)"
    fi
    rate="$(read_rate "$out/running.png")"
    echo "rate label reads '${rate}' at ${fps} frames per second"
    if [ -z "$rate" ] || [ "$rate" -lt $((fps * 7 / 10)) ] || [ "$rate" -gt $((fps * 13 / 10)) ]; then
        fail "rate label '${rate}' is not close to ${fps}"
    fi
    focus_dialog "$wid"
    xdotool key Escape
else
    fail "the viewer window did not appear"
fi
wait_exit "$pid" 60
if [ "$exit_status" != "0" ]; then
    fail "Esc: viewer ended with '${exit_status}', expected 0"
    cat "$out/viewer1.log" >&2
fi

# ---- 3: no camera connected ----
ZOLVCAM_CONNECTED=0 "$wine" "$viewer" >"$out/viewer2.log" 2>&1 &
pid=$!
expect_box "$pid" "Please connect*Camera to run" "no camera"
end_with_escape "$pid" "no camera" "$out/viewer2.log"

# ---- 3: no library beside the viewer ----
lonely="$out/nolibrary"
rm -rf "$lonely" && mkdir -p "$lonely"
cp "$viewer" "$lonely/"
(cd "$lonely" && "$wine" "$lonely/$(basename "$viewer")" >"$out/viewer3.log" 2>&1) &
pid=$!
expect_box "$pid" "load error" "no library"
end_with_escape "$pid" "no library" "$out/viewer3.log"

# ---- 4: a library flooding the window with frames ----
if [ -n "$hostile_dll" ]; then
    flood="$out/flood"
    rm -rf "$flood" && mkdir -p "$flood"
    cp "$viewer" "$flood/"
    cp "$hostile_dll" "$flood/zolvEYE_CAM.dll"
    "$wine" "$flood/$(basename "$viewer")" >"$out/viewer4.log" 2>&1 &
    pid=$!
    if wid="$(find_window "$title" 60)"; then
        base_units "$wid"
        focus_dialog "$wid"
        xdotool key Return # Start
        sleep 2
        # The controls answer while frames pour in: Show RAW Data and Show Peak Trace.
        for i in 1 2 3 4; do
            click "$wid" "$(du_x 30)" "$(du_y 377)"
            click "$wid" "$(du_x 140)" "$(du_y 377)"
        done
        import -window "$wid" "$out/flood.png"
        focus_dialog "$wid"
        xdotool key Escape
    else
        fail "flood: the viewer window did not appear"
    fi
    wait_exit "$pid" 60
    if [ "$exit_status" != "0" ]; then
        fail "flood: viewer ended with '${exit_status}', expected 0"
        cat "$out/viewer4.log" >&2
    fi
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; screenshots in $out" >&2
    exit 1
fi
echo "all Windows end-to-end checks passed; screenshots in $out"
