#!/usr/bin/env bash
# End to end on Windows: the built .exe with the stand-in DLL beside it, under Wine on a
# virtual X display of its own.
# Usage: windows_e2e.sh WINE VIEWER_EXE SCREEN_CHECK_EXE OUTDIR [HOSTILE_DLL]
#  1. Enter presses Start; the view then shows the coloured scene with its overlay and the rate
#     label reads close to the camera's rate.
#  2. Esc ends the viewer with status 0.
#  3. Without a camera, and without the library, the viewer says so in a message box and still
#     ends with status 0.
#  4. With a library that posts 1000 frames a second and answers nonsense, the viewer lives on
#     while every option is flipped, its frames arrive (the rate label reads above 0), its
#     controls still answer (the button turns between Start and Stop, a check box changes and
#     changes back, the slider reaches its end), and Esc ends it with status 0.
#  5. The camera goes while streaming: the viewer stops the stream by itself, dims the picture
#     and shows a rate of 0; when it comes back the viewer streams again by itself.
# ZOLV_E2E_STREAM_ONLY=1 runs 1 and 2 alone.
set -uo pipefail

if [ $# -lt 4 ] || [ $# -gt 5 ]; then
    echo "usage: $0 WINE VIEWER_EXE SCREEN_CHECK_EXE OUTDIR [HOSTILE_DLL]" >&2
    exit 2
fi
source "$(dirname "$0")/e2e_lib.sh"
own_display "$0" "$@"

wine="$1"
case "$wine" in */*) wine="$(abs "$wine")" ;; esac
viewer="$(abs "$2")"
screen_check="$(abs "$3")"
out="$(abs "$4")"
hostile_dll="${5:+$(abs "$5")}"
mkdir -p "$out"

source "$(dirname "$0")/wine_lib.sh"
box_caption="$(basename "$viewer" .exe)"

wine_begin || exit 1
ink_ppm="$(windows_path "$out/ink.ppm")"

# Labels and buttons are read by their ink, compared with the texts drawn in the dialog's font
# by Wine itself (e2e_screen_check --read): exact, where OCR of Wine's small dialog font guesses.
# read_ink SCREENSHOT GEOM MODE ARGS... prints what region GEOM of the screenshot shows, or
# nothing when it shows none of the texts.
read_ink() {
    local shot="$1" geom="$2"
    shift 2
    convert "$shot" -crop "$geom" +repage "$out/ink.ppm" || return 0
    "$wine" "$screen_check" "$1" "$ink_ppm" "${@:2}" 2>>"$out/ink.log" | tr -d '\r'
}

# wait_ink WINDOW GEOM WANTED SECONDS MODE ARGS...: until region GEOM of the window reads WANTED.
wait_ink() {
    local wid="$1" geom="$2" wanted="$3" limit=$((SECONDS + $4)) reading=""
    shift 4
    while :; do
        if import -window "$wid" "$out/ink_shot.png" 2>/dev/null; then
            reading="$(read_ink "$out/ink_shot.png" "$geom" "$@")"
            [ "$reading" = "$wanted" ] && return 0
        fi
        [ "$SECONDS" -lt "$limit" ] || break
        sleep 0.5
    done
    echo "  region $geom last read '${reading}', wanted '${wanted}'" >&2
    cp "$out/ink_shot.png" "$out/unread_$(date +%s%N).png"
    return 1
}

# read_number_now WINDOW GEOM: the number region GEOM of the window shows now. A label caught
# half repainted reads as nothing and is read again, up to ten screenshots.
read_number_now() {
    local reading=""
    for _ in $(seq 10); do
        if import -window "$1" "$out/number_shot.png" 2>/dev/null; then
            reading="$(read_ink "$out/number_shot.png" "$2" --read-number 0 100000)"
            [ -n "$reading" ] && break
        fi
        sleep 0.5
    done
    echo "$reading"
}

# Where the texts lie, in client pixels: the button's text inside its focus rectangle, the
# rate label and the depth-range label, each with a margin of background.
control_geoms() {
    button_geom="$(($(du_x 50) - 16))x16+$(($(du_x 363) + 8))+$(($(du_y 403) - 8))"
    rate_geom="$(($(du_x 35) + 4))x$(($(du_y 8) + 2))+$(($(du_x 321) - 2))+$(($(du_y 403) - 1))"
    depth_geom="$(($(du_x 30) + 4))x$(($(du_y 8) + 2))+$(($(du_x 281) - 2))+$(($(du_y 383) - 1))"
}

# Waits for the message box and reads it. Any reading that holds the words is enough: a misread
# drops or mangles letters, it does not make up the sentence.
expect_box() { # what text-pattern
    local box text="" scale
    if ! box="$(find_window "$box_caption" 60)"; then
        fail "$1: no message box titled '$box_caption' appeared"
        return
    fi
    for scale in 300% 400% 250%; do
        import -window "$box" "$out/box.png"
        text="$(convert "$out/box.png" -colorspace Gray -resize "$scale" png:- |
            tesseract stdin stdout --psm 6 2>/dev/null | tr '\n' ' ')"
        case "$text" in *$2*) break ;; esac
        sleep 1
    done
    cp "$out/box.png" "$out/box_${1// /_}.png"
    echo "$1: the message box reads: $text"
    case "$text" in
    *$2*) ;;
    *) fail "$1: the message box does not say '$2' (see $out/box_${1// /_}.png)" ;;
    esac
    xdotool windowfocus --sync "$box" 2>/dev/null
    xdotool key Return
}

end_with_escape() { # what log
    local wid
    if wid="$(find_window "$title" 60)"; then
        base_units "$wid"
        focus_dialog "$wid"
        xdotool key Escape
    else
        fail "$1: the viewer window did not appear"
    fi
    wait_exit "$pid" 60
    if [ "$exit_status" != "0" ]; then
        fail "$1: viewer ended with '${exit_status}', expected 0"
        cat "$2" >&2
    fi
}

# A crop of region $3 of window $1 into file $2 (PPM, compared byte for byte).
crop_to() {
    import -window "$1" "$out/crop_shot.png" && convert "$out/crop_shot.png" -crop "$3" +repage "$2"
}

# A check box at dialog units x, y answers a click: its box changes, and a second click brings
# back the very same pixels. Only the box is compared; the mouse rests on the background.
check_box_toggles() { # window x y what
    local box changed=false restored=false
    box="$(($(du_y 8) + 3))x$(($(du_y 8) + 2))+$(($(du_x "$2") - 1))+$(($(du_y "$3") - 1))"
    focus_dialog "$1"
    crop_to "$1" "$out/check_before.ppm" "$box"
    click "$1" $(($(du_x "$2") + $(du_x 30))) $(($(du_y "$3") + $(du_y 4)))
    focus_dialog "$1"
    for _ in $(seq 60); do
        crop_to "$1" "$out/check_after.ppm" "$box"
        if ! cmp -s "$out/check_before.ppm" "$out/check_after.ppm"; then
            changed=true
            break
        fi
        sleep 0.5
    done
    $changed || fail "$4: the check box did not change on a click"
    click "$1" $(($(du_x "$2") + $(du_x 30))) $(($(du_y "$3") + $(du_y 4)))
    focus_dialog "$1"
    for _ in $(seq 60); do
        crop_to "$1" "$out/check_after.ppm" "$box"
        if cmp -s "$out/check_before.ppm" "$out/check_after.ppm"; then
            restored=true
            break
        fi
        sleep 0.5
    done
    $restored || fail "$4: the check box did not come back on a second click"
}

# ---- 1 and 2: the running picture, then Esc ----
fps=10 # low enough that a loaded machine keeps up with every frame
ZOLVCAM_FPS=$fps wine_start "$out/viewer1.log" "$viewer"
if wid="$(find_window "$title" 60)"; then
    base_units "$wid"
    echo "dialog client area ${client_w}x${client_h}, base units ${base_x}x${base_y}"
    control_geoms
    check_ppm="$(windows_path "$out/view.ppm")"
    wait_ink "$wid" "$button_geom" Start 30 --read Start Stop ||
        fail "the button does not read 'Start' (see $out/unread_*.png)"
    focus_dialog "$wid"
    xdotool key Return # the default button: Start
    wait_ink "$wid" "$button_geom" Stop 30 --read Start Stop ||
        fail "Enter did not turn the button to 'Stop' (see $out/unread_*.png)"
    # The rate label is written every tenth frame: a few seconds of frames first.
    sleep 3
    shown=false
    for _ in $(seq 30); do
        import -window "$wid" "$out/running.png"
        convert "$out/running.png" -crop "$(view_geom)" +repage "$out/view.ppm"
        if "$wine" "$screen_check" "$check_ppm" >"$out/screen_check.log" 2>&1; then
            shown=true
            break
        fi
        sleep 1
    done
    cat "$out/screen_check.log"
    $shown || fail "the view does not show the coloured scene with its overlay (see $out/running.png)"
    # An exact reading; only a label caught half repainted reads as nothing and is read again.
    rate=""
    for _ in $(seq 10); do
        rate="$(read_ink "$out/running.png" "$rate_geom" --read-number 0 1000)"
        [ -n "$rate" ] && break
        sleep 0.5
        import -window "$wid" "$out/running.png"
    done
    echo "rate label reads '${rate}' at ${fps} frames per second"
    if [ -z "$rate" ] || [ "$rate" -lt $((fps * 7 / 10)) ] || [ "$rate" -gt $((fps * 13 / 10)) ]; then
        fail "rate label '${rate}' is not close to ${fps} (see $out/running.png)"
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
# ZOLV_E2E_STREAM_ONLY=1: checks 1 and 2 alone, for another copy of a viewer whose other
# behaviour a full run has covered (the installed one).
if [ "${ZOLV_E2E_STREAM_ONLY:-}" = 1 ]; then
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed; screenshots in $out" >&2
        exit 1
    fi
    echo "the viewer streams and ends on Esc; screenshots in $out"
    exit 0
fi

# ---- 3: no camera connected ----
ZOLVCAM_CONNECTED=0 wine_start "$out/viewer2.log" "$viewer"
expect_box "no camera" "Please connect*Camera to run"
end_with_escape "no camera" "$out/viewer2.log"

# ---- 3: no library beside the viewer (nor in the current folder) ----
lonely="$out/nolibrary"
rm -rf "$lonely" && mkdir -p "$lonely"
cp "$viewer" "$lonely/"
cd "$lonely" || exit 1
wine_start "$out/viewer3.log" "$lonely/$(basename "$viewer")"
cd - >/dev/null || exit 1
expect_box "no library" "load error"
end_with_escape "no library" "$out/viewer3.log"

# ---- 4: a library flooding the window with frames ----
if [ -z "$hostile_dll" ]; then
    echo "flood: no hostile library given, not run"
else
    flood="$out/flood"
    rm -rf "$flood" && mkdir -p "$flood"
    cp "$viewer" "$flood/"
    cp "$hostile_dll" "$flood/zolvEYE_CAM.dll"
    HOSTILECAM_RATE=1000 wine_start "$out/viewer4.log" "$flood/$(basename "$viewer")"
    if wid="$(find_window "$title" 60)"; then
        base_units "$wid"
        control_geoms
        wait_ink "$wid" "$button_geom" Start 30 --read Start Stop ||
            fail "flood: the button does not read 'Start'"
        focus_dialog "$wid"
        xdotool key Return # Start
        wait_ink "$wid" "$button_geom" Stop 30 --read Start Stop ||
            fail "flood: Enter did not turn the button to 'Stop'"
        # Ten seconds of posts at 1000 a second with every option switched on and off.
        end=$((SECONDS + 10))
        round=0
        while [ "$SECONDS" -lt "$end" ] && kill -0 "$pid" 2>/dev/null; do
            case $((round % 6)) in
            0) click "$wid" "$(du_x 40)" "$(du_y 377)" ;;  # Show RAW Data
            1) click "$wid" "$(du_x 40)" "$(du_y 393)" ;;  # Show Depth in RGB
            2) click "$wid" "$(du_x 40)" "$(du_y 425)" ;;  # Show Segmentation
            3) click "$wid" "$(du_x 200)" "$(du_y 150)" ;; # inside the view
            4) click "$wid" "$(du_x 150)" "$(du_y 377)" ;; # Show Peak Trace
            5) click "$wid" "$(du_x 40)" "$(du_y 409)" ;;  # Show Object Area
            esac
            round=$((round + 1))
            sleep 0.3
        done
        if ! kill -0 "$pid" 2>/dev/null; then
            fail "flood: the viewer ended under the hostile library"
        else
            import -window "$wid" "$out/flood.png"
            # The flood reaches the dialog: frames keep coming (the label is written every
            # tenth frame). How many a second is the Wine server's speed, not the viewer's.
            rate="$(read_number_now "$wid" "$rate_geom")"
            echo "flood: the rate label reads '${rate}' at 1000 posts a second"
            if [ -z "$rate" ] || [ "$rate" -lt 1 ]; then
                fail "flood: rate label '${rate}', expected frames to keep coming (above 0)"
            fi
            check_box_toggles "$wid" 21 373 "flood: Show RAW Data"
            check_box_toggles "$wid" 131 373 "flood: Show Peak Trace"
            click "$wid" "$(du_x 399)" "$(du_y 371)" # the slider, then its end
            xdotool key End
            wait_ink "$wid" "$depth_geom" 4999 30 --read-number 0 9999 ||
                fail "flood: the slider's label did not reach 4999"
            click "$wid" "$(du_x 388)" "$(du_y 403)" # Stop
            wait_ink "$wid" "$button_geom" Start 30 --read Start Stop ||
                fail "flood: the button did not turn back to 'Start'"
            click "$wid" "$(du_x 388)" "$(du_y 403)" # Start
            wait_ink "$wid" "$button_geom" Stop 30 --read Start Stop ||
                fail "flood: the button did not turn to 'Stop' again"
            import -window "$wid" "$out/flood_end.png"
            focus_dialog "$wid"
            xdotool key Escape
        fi
    else
        fail "flood: the viewer window did not appear"
    fi
    wait_exit "$pid" 60
    if [ "$exit_status" != "0" ]; then
        fail "flood: viewer ended with '${exit_status}', expected 0"
        tail -n 50 "$out/viewer4.log" >&2
    fi
fi

# ---- 5: the camera goes while streaming, for good and then for three seconds ----
# Mean brightness of the view in screenshot $1, 0 (black) to 1 (white).
view_brightness() {
    convert "$1" -crop "$(view_geom)" +repage -colorspace Gray -format "%[fx:mean]" info:
}
# Ten frames a second, gone after the fifteenth: the viewer notices a second later, stops the
# stream by itself and dims the last picture; Start then tries once and stays.
ZOLVCAM_FPS=10 ZOLVCAM_UNPLUG_AFTER=15 wine_start "$out/viewer5.log" "$viewer"
if wid="$(find_window "$title" 60)"; then
    base_units "$wid"
    control_geoms
    wait_ink "$wid" "$button_geom" Start 30 --read Start Stop || fail "unplug: no 'Start' button"
    focus_dialog "$wid"
    xdotool key Return # Start
    wait_ink "$wid" "$button_geom" Stop 30 --read Start Stop ||
        fail "unplug: Enter did not turn the button to 'Stop'"
    wait_ink "$wid" "$button_geom" Start 30 --read Start Stop ||
        fail "unplug: the stream did not stop when the camera went"
    import -window "$wid" "$out/unplugged.png"
    brightness="$(view_brightness "$out/unplugged.png")"
    echo "unplug: view brightness $brightness"
    awk -v b="$brightness" 'BEGIN { exit !(b < 0.3) }' ||
        fail "unplug: the view is not dimmed after the camera went (see $out/unplugged.png)"
    rate="$(read_number_now "$wid" "$rate_geom")"
    [ "$rate" = "0" ] || fail "unplug: the rate label reads '${rate}', expected 0"
    click "$wid" "$(du_x 388)" "$(du_y 403)" # Start: one try, no camera
    sleep 2
    wait_ink "$wid" "$button_geom" Start 10 --read Start Stop ||
        fail "unplug: Start without a camera changed the button"
    focus_dialog "$wid"
    xdotool key Escape
else
    fail "unplug: the viewer window did not appear"
fi
wait_exit "$pid" 60
[ "$exit_status" = "0" ] || fail "unplug: viewer ended with '${exit_status}', expected 0"

# Each connection lasts 100 frames, and the camera is back three seconds after it went: the
# viewer streams again by itself, with the coloured scene and its overlay.
ZOLVCAM_FPS=10 ZOLVCAM_UNPLUG_AFTER=100 ZOLVCAM_REPLUG_AFTER=3 \
    wine_start "$out/viewer6.log" "$viewer"
if wid="$(find_window "$title" 60)"; then
    base_units "$wid"
    control_geoms
    check_ppm="$(windows_path "$out/back.ppm")"
    wait_ink "$wid" "$button_geom" Start 30 --read Start Stop || fail "replug: no 'Start' button"
    focus_dialog "$wid"
    xdotool key Return # Start
    wait_ink "$wid" "$button_geom" Stop 30 --read Start Stop ||
        fail "replug: Enter did not turn the button to 'Stop'"
    wait_ink "$wid" "$button_geom" Start 40 --read Start Stop || fail "replug: the stream did not stop"
    import -window "$wid" "$out/away.png"
    wait_ink "$wid" "$button_geom" Stop 30 --read Start Stop ||
        fail "replug: the stream did not start again"
    back=false
    for _ in $(seq 10); do
        sleep 1
        import -window "$wid" "$out/back.png"
        convert "$out/back.png" -crop "$(view_geom)" +repage "$out/back.ppm"
        if "$wine" "$screen_check" "$check_ppm" >"$out/screen_check_back.log" 2>&1; then
            back=true
            break
        fi
    done
    $back || fail "replug: the view does not show the scene again (see $out/back.png)"
    focus_dialog "$wid"
    xdotool key Escape
else
    fail "replug: the viewer window did not appear"
fi
wait_exit "$pid" 60
[ "$exit_status" = "0" ] || fail "replug: viewer ended with '${exit_status}', expected 0"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; screenshots in $out" >&2
    exit 1
fi
echo "all Windows end-to-end checks passed; screenshots in $out"
