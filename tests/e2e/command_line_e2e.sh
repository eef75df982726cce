#!/usr/bin/env bash
# --help and --version of the real viewer, with no display to open: each prints its text on
# standard output, nothing on standard error (no window system, no camera library touched) and
# ends with status 0.
# Usage: command_line_e2e.sh VIEWER VERSION
set -uo pipefail
source "$(dirname "$0")/../test_lib.sh"
viewer="$1"
version="$2"
out=""
scratch_dir out
for arg in --help --version; do
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb ZOLVCAM_TRACE=1 \
        timeout 20 "$viewer" "$arg" >"$out/stdout" 2>"$out/stderr" || status=$?
    [ "$status" -eq 0 ] || fail "$arg: status $status"
    [ ! -s "$out/stderr" ] || fail "$arg: standard error not empty: $(cat "$out/stderr")"
    case "$arg" in
    --version)
        # The version, then the processor and the form each kernel family took on it.
        [ "$(head -n 1 "$out/stdout")" = "zolvEYE viewer $version" ] ||
            fail "--version printed: $(cat "$out/stdout")"
        grep -q '^Processor: .* runs up to \(scalar\|sse\|avx2\|avx512\)$' "$out/stdout" ||
            fail "--version names no processor: $(cat "$out/stdout")"
        for family in Colour Display; do
            grep -q "^$family kernels, the fastest forms, timed here in [0-9.]* ms: [a-zA-Z]*=" \
                "$out/stdout" || fail "--version shows no timed $family kernels: $(cat "$out/stdout")"
        done
        ;;
    --help)
        head -n 1 "$out/stdout" | grep -q '^Usage: zolveye' || fail "--help printed: $(head -n 3 "$out/stdout")"
        grep -q "$(dirname "$(readlink -f "$viewer")")" "$out/stdout" ||
            fail "--help does not name the viewer's own folder"
        ;;
    esac
done
[ "$failures" -eq 0 ] || exit 1
echo "--help and --version answer without a display"
