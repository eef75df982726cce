#!/usr/bin/env bash
# Checks that the 32-bit Windows build computes no floating point on the x87 unit in its own
# code: every object file linked into the viewer, the stand-in camera DLL, the recorder's DLL and
# zolvrec is disassembled, and the only x87 instructions allowed are those that move a number or
# convert it exactly.
# Those are what SSE2 code on 32-bit x86 still needs: a function returns a float or double in
# the x87 register st(0) (fld/fstp around the call), a 64-bit integer becomes a float through
# fild and one rounding on the store (as cvtsi2ss does it on 64-bit), and fabs/fchs only change
# a sign: none of them rounds a number any differently from SSE. Anything that rounds a result in extended precision (add, multiply, divide, square
# root, compare, the transcendental instructions) fails the check. The static C runtime linked
# in later is not looked at: it is not ours, and it keeps its own x87 code. Nor are the
# functions nlohmann-json's templates instantiate in our objects: its conversion of an unsigned
# 64-bit number to a double adds 2^64 on the x87 unit when the top bit is set (never for the
# recordings' times and counts, and exact then: the sum fits the unit's 64-bit mantissa).
# libpng's objects, built from its source with our flags, are checked like ours.
# Usage: scripts/check_x87.sh BUILD_DIR   (a build with the mingw-i686 toolchain)
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
build="$1"
objdump=i686-w64-mingw32-objdump

# Every object of the two programs, from the build's own dependency graph.
targets=(bin/zolvEYE_CAM.dll)
# The recorder and zolvrec where the build makes them (with libpng's objects, which the
# stand-in's playback links too).
for target in bin/recorder/zolvEYE_CAM.dll bin/zolvrec.exe; do
    if [ -f "$build/$target" ]; then
        targets+=("$target")
    fi
done
if grep -q '^ZOLV_BUILD_VIEWER:BOOL=ON$' "$build/CMakeCache.txt"; then
    targets+=(bin/zolvEYE3DUSB_Sample.exe)
fi
mapfile -t objects < <(ninja -C "$build" -t inputs "${targets[@]}" | grep '\.obj$' | sort -u)
if [ "${#objects[@]}" -eq 0 ]; then
    echo "check_x87: no object files found for ${targets[*]} in $build" >&2
    exit 1
fi

# Moves (also conditional ones, which GCC picks now and then for a select of a double it has in
# st(0)), exact conversions and sign changes (AT&T mnemonics, with their size suffixes).
allowed='^(fld[sl]?|fst[sl]?|fstp[sl]?|fild[sl]?|fildll|fist[sl]?|fistp[sl]?|fistpll|fisttp[sl]?|fisttpll|fldz|fld1|fxch|fcmovn?(b|e|be|u)|fabs|fchs|fldcw|fnstcw|ffreep)$'
found=$(for object in "${objects[@]}"; do
    "$objdump" -d --no-show-raw-insn "$build/$object" |
        awk -v object="$object" -v allowed="$allowed" '
            /^[0-9a-f]+ <.*>:$/ { fn = $2; sub(/:$/, "", fn) }
            fn ~ /^<_*ZN8nlohmann/ { next }
            $1 ~ /^[0-9a-f]+:$/ && $2 ~ /^f/ && $2 !~ allowed { print object ": " fn ": " $2 }'
done)
if [ -n "$found" ]; then
    echo "check_x87: FAIL: x87 arithmetic in the build's own code:" >&2
    sort <<<"$found" | uniq -c >&2
    exit 1
fi
echo "check_x87: ${#objects[@]} object files of $build: no x87 arithmetic"
