#!/usr/bin/env bash
# The per-level vector files (simd/*_sse, *_avx2, *_avx512) are compiled for their level. Any
# symbol such a file defines weakly (an inline function or template made out of line, shared
# by name across files) could be the copy the linker keeps for every caller, and a processor
# without that level would then stop on an illegal instruction. So they may define only their
# table of kernels, strongly, and everything else with internal linkage.
# Usage: tests/simd_objects.sh "OBJECTS;OF;ONE;TARGET" ...   (CMake lists)
set -euo pipefail
checked=0
bad=0
for list in "$@"; do
    IFS=';' read -r -a objects <<<"$list"
    for obj in "${objects[@]}"; do
        case "$(basename "$obj")" in
            *_sse.cpp.o | *_avx2.cpp.o | *_avx512.cpp.o) ;;
            *) continue ;;
        esac
        checked=$((checked + 1))
        # Global symbols this object defines: all must be strong data (the kernel table).
        while read -r _ type name; do
            case "$type:$name" in
                D:* | R:* | B:*) ;;
                # The exception personality's address, shared data some builds (ThreadSanitizer)
                # emit into every object: no instruction of the object's level lies behind it.
                V:DW.ref.__gxx_personality_v0) ;;
                *)
                    echo "$(basename "$obj"): $type $name" >&2
                    bad=1
                    ;;
            esac
        done < <(nm --defined-only --extern-only "$obj")
    done
done
if [ "$checked" -eq 0 ]; then
    echo "no per-level vector objects found" >&2
    exit 1
fi
if [ "$bad" -ne 0 ]; then
    echo "per-level objects define symbols other than their kernel tables" >&2
    exit 1
fi
echo "$checked per-level objects define only their kernel tables"
