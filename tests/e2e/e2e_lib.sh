# Helpers for end-to-end scripts that drive the viewer under a virtual X display. Sourced, with
# what every shell test begins with (tests/test_lib.sh: fail, on_exit, scratch_dir, abs,
# own_display). Every wait polls up to a generous bound, so a slow (sanitizer) build passes as a
# fast one.
# shellcheck shell=bash
# shellcheck source=../test_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../test_lib.sh"

# Sanitizer builds (asan preset): what LeakSanitizer leaves out at the viewer's exit. The
# toolkit's accessibility bridge opens a session-bus client of its own on a thread of its own
# (every widget toolkit program on Linux does), and at an early or loaded exit that client may
# still hold a few objects. Its stacks reach our suppressions (tests/e2e/lsan.supp: the D-Bus
# library and the toolkit's D-Bus module) only when unwound in full: the toolkit is built
# without frame pointers, so the fast unwinder stops inside it. Full unwinding costs the viewer
# about a second of processor time per run under AddressSanitizer; our own leaks keep stacks
# that never pass through those modules, so they are still reported. Ignored by other builds.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

title="zolvEYE3DUSB Sample Object"

# Client pixels of the controls, from the dialog template's units (x * 6 / 4, y * 13 / 8).
start_xy=(582 655)        # "Start" / "Stop"
exit_xy=(673 655)         # "Exit"
slider_xy=(599 602)       # depth-range slider
raw_xy=(40 612)           # "Show RAW Data"
rgb_xy=(40 638)           # "Show Depth in RGB"
object_xy=(40 664)        # "Show Object Area"
segment_xy=(40 690)       # "Show Segmentation"
trace_xy=(205 612)        # "Show Peak Trace"
view_xy=(347 272)         # inside the view
start_geom="50x20+557+645"  # the start button's text
depth_geom="45x13+422+622"  # the depth-range label

# Prints the id of the first visible window named exactly $1, waiting up to $2 s (default 30).
find_window() {
    local wid="" limit=$((${2:-30} * 10))
    for _ in $(seq "$limit"); do
        wid="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)"
        if [ -n "$wid" ]; then
            echo "$wid"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

click() { # window x y
    xdotool mousemove --window "$1" "$2" "$3" click 1
}

# Waits up to $3 s (default 30) for a line matching $2 in file $1.
wait_line() {
    for _ in $(seq $((${3:-30} * 10))); do
        grep -q "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# Waits up to $2 s for pid $1 to end and sets exit_status to its status ("timeout" when it did
# not end; it is killed then). Must run in the shell that started the process.
wait_exit() {
    local pid="$1" limit=$(($2 * 10))
    for _ in $(seq "$limit"); do
        if ! kill -0 "$pid" 2>/dev/null; then
            exit_status=0
            wait "$pid" || exit_status=$?
            return 0
        fi
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    exit_status="timeout"
    return 1
}

# Prints what the region $3 of window $1 reads, enlarged three ways and joined by '|';
# $2 is "digits" or "text". Any one reading may drop a character; callers match any. With $4,
# the region is read from that screenshot of the window instead of a new one.
read_region() {
    local wid="$1" kind="$2" geom="$3" shot="${4:-$out/region.png}" variant readings=""
    local -a extra=()
    if [ "$kind" = digits ]; then
        extra=(-c tessedit_char_whitelist=0123456789)
    fi
    if [ -z "${4:-}" ]; then
        import -window "$wid" "$shot" 2>/dev/null || return 0
    fi
    for variant in "300% 20" "400% 30" "500% 50"; do
        set -- $variant
        convert "$shot" -crop "$geom" +repage -colorspace Gray -resize "$1" \
            -bordercolor white -border "$2" "$out/region_big.png"
        readings+="$(tesseract "$out/region_big.png" stdout --psm 7 "${extra[@]}" 2>/dev/null |
            tr -d '\n ')|"
    done
    echo "$readings"
}

# Waits up to $4 s until region $3 of window $1 reads something matching the glob $2
# ("digits" regions are read as digits when the glob holds digits only).
wait_reading() {
    local wid="$1" glob="$2" geom="$3" limit="$4" kind=text reading=""
    case "$glob" in *[!0-9]*) ;; *) kind=digits ;; esac
    for _ in $(seq "$limit"); do
        reading="$(read_region "$wid" "$kind" "$geom")"
        case "|$reading" in *"|$glob|"*)
            return 0
            ;;
        esac
        sleep 1
    done
    echo "  last reading of $geom: '$reading', wanted '$glob'" >&2
    return 1
}

# The viewer still answers the user: the button toggles both ways and the slider moves to its
# end under the keyboard (the label shows $2). $1 is the window; the button reads "Stop" first
# when $3 is "running".
check_responsive() {
    local wid="$1" sliderMax="$2" state="$3" first=Stop second=Start
    if [ "$state" = running ]; then
        first=Start
        second=Stop
    fi
    click "$wid" "${start_xy[@]}"
    wait_reading "$wid" "$first" "$start_geom" 30 || fail "the button did not turn to '$first'"
    click "$wid" "${start_xy[@]}"
    wait_reading "$wid" "$second" "$start_geom" 30 || fail "the button did not turn to '$second'"
    click "$wid" "${slider_xy[@]}"
    xdotool key --window "$wid" End
    wait_reading "$wid" "$sliderMax" "$depth_geom" 30 ||
        fail "the slider's label did not reach $sliderMax"
}

# wait_frozen WID NAME GEOM: after Start, wait until the view (the GEOM part of the window) has
# shown its last frame: no change for $quiet_for seconds (default 3), $frozen_after seconds
# (default 5) after the call at the earliest, a minute at most. Keeps the window as
# $out/NAME.png, the view as $out/NAME.ppm and the view before its last change as
# $out/NAME.before.ppm (to tell where two runs part).
wait_frozen() {
    local wid="$1" name="$2" geom="$3" started=$SECONDS changed=$SECONDS
    : >"$out/$name.ppm"
    while [ $((SECONDS - started)) -lt 60 ]; do
        sleep 0.5
        import -window "$wid" "$out/$name.png" || continue
        convert "$out/$name.png" -crop "$geom" +repage "$out/$name.next.ppm" || continue
        if ! cmp -s "$out/$name.ppm" "$out/$name.next.ppm"; then
            mv "$out/$name.ppm" "$out/$name.before.ppm"
            mv "$out/$name.next.ppm" "$out/$name.ppm"
            changed=$SECONDS
        elif [ $((SECONDS - started)) -ge "${frozen_after:-5}" ] &&
            [ $((SECONDS - changed)) -ge "${quiet_for:-3}" ]; then
            return 0
        fi
    done
    fail "$name: the view was still changing a minute after Start (see $out/$name.png)"
}

# same_views A B VIEW...: $out/A.VIEW and $out/B.VIEW are the same, pixel for pixel, for each
# VIEW (a file ending such as ppm or before.ppm).
same_views() {
    local a="$1" b="$2" view
    shift 2
    for view in "$@"; do
        if [ -s "$out/$a.$view" ] && cmp -s "$out/$a.$view" "$out/$b.$view"; then
            echo "$b and $a: $view the same, pixel for pixel"
        else
            fail "$view differs in $(compare -metric AE "$out/$a.$view" "$out/$b.$view" "$out/diff.png" 2>&1) pixels (see $out)"
        fi
    done
}
