#!/usr/bin/env bash
# A Windows zip as a user gets it: unpacked into a scratch folder, it holds one folder with the
# viewer, the stand-in camera DLL, zolvrec.exe, the recorder's DLL in a folder of its own
# (recorder\), README.txt and LICENSE.txt (Windows line ends), and the
# viewer runs from there under Wine: windows_e2e.sh's checks on the unpacked .exe, and the
# stand-in it loaded is the DLL beside it, as its one line on standard error says.
# Usage: windows_zip_e2e.sh WINE ZIP SCREEN_CHECK_EXE OUTDIR [HOSTILE_DLL]
#   WINE, SCREEN_CHECK_EXE and HOSTILE_DLL as windows_e2e.sh takes them (the checker and the
#   flooding library come from the build: the zip holds neither).
set -uo pipefail

if [ $# -lt 4 ] || [ $# -gt 5 ]; then
    echo "usage: $0 WINE ZIP SCREEN_CHECK_EXE OUTDIR [HOSTILE_DLL]" >&2
    exit 2
fi
zip="$(readlink -f "$2")"
mkdir -p "$4"
out="$(cd "$4" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../test_lib.sh"

top="$(basename "$zip" .zip)"
unpacked="$out/unpacked"
rm -rf "$unpacked"
mkdir -p "$unpacked"
if ! (cd "$unpacked" && cmake -E tar xf "$zip"); then
    echo "FAIL: $zip does not unpack" >&2
    exit 1
fi
folders="$(ls "$unpacked" | tr '\n' ' ')"
if [ "$folders" != "$top " ]; then
    echo "FAIL: the zip holds '$folders', expected the one folder $top" >&2
    exit 1
fi
folder="$unpacked/$top"
files="$(cd "$folder" && find . -mindepth 1 -printf '%P\n' | sort | tr '\n' ' ')"
[ "$files" = "LICENSE.txt README.txt recorder recorder/zolvEYE_CAM.dll zolvEYE3DUSB_Sample.exe zolvEYE_CAM.dll zolvrec.exe " ] ||
    fail "the folder holds '$files', expected the viewer, the stand-in DLL, zolvrec.exe, recorder\zolvEYE_CAM.dll, README.txt and LICENSE.txt"
for text in README.txt LICENSE.txt; do
    # Every line ends in CR LF.
    if [ "$(grep -c $'\r$' "$folder/$text")" -ne "$(wc -l <"$folder/$text")" ]; then
        fail "$text has lines without Windows line ends"
    fi
done
grep -q "maker's zolvEYE_CAM.dll" "$folder/README.txt" ||
    fail "README.txt does not say how to put the maker's zolvEYE_CAM.dll in place"
grep -q "zolvEYE_CAM.maker.dll" "$folder/README.txt" ||
    fail "README.txt does not say how to record (the maker's DLL renamed zolvEYE_CAM.maker.dll)"

"$here/windows_e2e.sh" "$1" "$folder/zolvEYE3DUSB_Sample.exe" "$3" "$out/e2e" ${5:+"$5"} ||
    fail "the end-to-end checks of the unpacked viewer failed"

# The stand-in says once which file it is: the DLL of the unpacked folder, by Wine's name for it.
line="$(tr -d '\r' <"$out/e2e/viewer1.log" | grep '^zolvEYE_CAM: stand-in camera (simulated), version ')"
case "${line,,}" in
*$'\n'*) fail "the stand-in spoke more than once: '${line}'" ;;
*"\\${top,,}\\zolveye_cam.dll") ;;
*) fail "the viewer did not say once that it loaded the stand-in beside it: '${line}'" ;;
esac

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; outputs in $out" >&2
    exit 1
fi
echo "the zip unpacks into $top, whose viewer runs with the stand-in beside it"
