#!/usr/bin/env bash
# The Linux viewer and the Windows viewer under Wine show the very same view pixels for the same
# frames: both stream the stand-in camera with one seed until it stops after a fixed number of
# frames, and the frozen views are compared byte for byte.
# Usage: same_view.sh LINUX_VIEWER WINE WINDOWS_VIEWER_EXE OUTDIR
set -uo pipefail

if [ $# -ne 4 ]; then
    echo "usage: $0 LINUX_VIEWER WINE WINDOWS_VIEWER_EXE OUTDIR" >&2
    exit 2
fi
source "$(dirname "$0")/e2e_lib.sh"
own_display "$0" "$@"

linux_viewer="$(abs "$1")"
wine="$2"
case "$wine" in */*) wine="$(abs "$wine")" ;; esac
windows_viewer="$(abs "$3")"
out="$(abs "$4")"
mkdir -p "$out"
source "$(dirname "$0")/wine_lib.sh"

# Slow frames, so that no frame is merged into the next and both trails hold the same peaks.
export ZOLVCAM_FPS=5 ZOLVCAM_UNPLUG_AFTER=12 ZOLVCAM_SCENE=two-hands ZOLVCAM_SEED=7
frozen_after=5 # seconds: 12 frames at 5 a second, and some to spare
quiet_for=3    # seconds without a change: 15 frame periods, the stream has ended

wine_begin || exit 1
wine_run_frozen linux "$linux_viewer"
wine_run_frozen windows "$wine" "$windows_viewer"

if [ -s "$out/linux.ppm" ] && [ -s "$out/windows.ppm" ]; then
    if cmp -s "$out/linux.ppm" "$out/windows.ppm"; then
        echo "the Linux and the Windows viewer show the same view, pixel for pixel"
    else
        differing="$(compare -metric AE "$out/linux.ppm" "$out/windows.ppm" "$out/diff.png" 2>&1)"
        fail "the views differ in ${differing} pixels (see $out/diff.png)"
        # Where they part: one viewer showed one change more after the last common view.
        if cmp -s "$out/linux.before.ppm" "$out/windows.ppm"; then
            echo "  the Windows view is the Linux view before its last change (linux.png)" >&2
        elif cmp -s "$out/linux.ppm" "$out/windows.before.ppm"; then
            echo "  the Linux view is the Windows view before its last change (windows.png)" >&2
        fi
    fi
else
    fail "no view to compare (see $out)"
fi
[ "$failures" -eq 0 ]
