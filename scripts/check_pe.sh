#!/usr/bin/env bash
# Checks the Windows files a build hands to users: the stand-in camera DLL, the recorder's DLL
# and zolvrec when the build has the recording libraries, and, when the build makes it, the
# viewer. Each must be a PE file for the build's processor and import system DLLs
# only (the C++ runtime, libgcc and winpthread are linked in); the DLL must export exactly the
# camera library's entries, as camera/CameraEntries.h lists them, and nothing else.
# Usage: scripts/check_pe.sh BUILD_DIR i386|x86-64
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD_DIR i386|x86-64" >&2
    exit 2
fi
build="$1"
arch="$2"
case "$arch" in
    i386) objdump=i686-w64-mingw32-objdump format=pei-i386 magic="010b" kind=PE32 ;;
    x86-64) objdump=x86_64-w64-mingw32-objdump format=pei-x86-64 magic="020b" kind=PE32+ ;;
    *)
        echo "check_pe: unknown processor '$arch' (i386 or x86-64)" >&2
        exit 2
        ;;
esac

# What a program may import on a clean Windows: the system's own DLLs (names without case).
system_dlls=(kernel32.dll user32.dll gdi32.dll comctl32.dll comdlg32.dll advapi32.dll
    shell32.dll shlwapi.dll ole32.dll oleaut32.dll uxtheme.dll version.dll winmm.dll imm32.dll
    dwmapi.dll ws2_32.dll bcrypt.dll ntdll.dll msvcrt.dll ucrtbase.dll)
allowed=" ${system_dlls[*]} "

failures=0
fail() {
    echo "check_pe: FAIL: $*" >&2
    failures=$((failures + 1))
}

# check_file FILE: format, processor and imports.
check_file() {
    local file="$1" dump dll imports=""
    if [ ! -f "$file" ]; then
        fail "$file is missing"
        return 1
    fi
    if ! dump=$("$objdump" -p "$file" 2>&1); then
        fail "$file: $objdump cannot read it: $(head -n 1 <<<"$dump")"
        return 1
    fi
    if ! grep -q "file format $format\$" <<<"$dump"; then
        fail "$file: not $format but $(sed -n 's/.*file format //p' <<<"$dump" | head -n 1)"
    fi
    if ! grep -qE "^Magic[[:space:]]+$magic\b" <<<"$dump"; then
        fail "$file: not $kind: $(grep -E '^Magic' <<<"$dump" || echo 'no optional header')"
    fi
    while read -r dll; do
        [ -n "$dll" ] || continue
        imports+=" $dll"
        case "$allowed" in
            *" ${dll,,} "*) ;;
            *) [[ "${dll,,}" == api-ms-win-* ]] || fail "$file imports $dll, not a system DLL" ;;
        esac
    done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump")
    echo "check_pe: $file: $kind ($format), imports${imports:- nothing}"
}

# check_exports DLL [EXTRA...]: exactly the entries of camera/CameraEntries.h (one
# X(result, name, ...) line each) and the extra names given.
check_exports() {
    local file="$1" expected actual
    shift
    expected=$( (sed -n 's/^[[:space:]]*X([^,]*,[[:space:]]*\([A-Za-z_][A-Za-z0-9_]*\),.*/\1/p' \
        camera/CameraEntries.h; printf '%s\n' "$@") | sed '/^$/d' | sort)
    if [ -z "$expected" ]; then
        fail "no entries found in camera/CameraEntries.h"
        return 1
    fi
    actual=$("$objdump" -p "$file" |
        sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' | sort)
    if [ "$expected" != "$actual" ]; then
        fail "$file exports other names than camera/CameraEntries.h's entries:"
        diff <(echo "$expected") <(echo "$actual") | sed -n 's/^</  missing:/p; s/^>/  extra:  /p' >&2
        return 1
    fi
    echo "check_pe: $file exports exactly the $(wc -l <<<"$expected") names expected"
}

if check_file "$build/bin/zolvEYE_CAM.dll"; then
    check_exports "$build/bin/zolvEYE_CAM.dll" || true
fi
# The recorder and zolvrec wherever the build has the recording libraries.
if grep -q '^ZOLV_PNG_SOURCE_DIR:[A-Z]*=.' "$build/CMakeCache.txt" ||
    [ -f "$build/bin/recorder/zolvEYE_CAM.dll" ]; then
    if check_file "$build/bin/recorder/zolvEYE_CAM.dll"; then
        # Its mark besides the entries (recorder/RecorderSystem.h).
        check_exports "$build/bin/recorder/zolvEYE_CAM.dll" ZOLVREC_IsRecorder || true
    fi
    check_file "$build/bin/zolvrec.exe" || true
fi
# The viewer is checked whenever the build makes it; missing then is a failure.
if grep -q '^ZOLV_BUILD_VIEWER:BOOL=ON$' "$build/CMakeCache.txt"; then
    check_file "$build/bin/zolvEYE3DUSB_Sample.exe" || true
else
    echo "check_pe: $build does not build the viewer"
fi

if [ "$failures" -ne 0 ]; then
    echo "check_pe: $build: $failures failure(s)" >&2
    exit 1
fi
