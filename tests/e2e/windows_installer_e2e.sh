#!/usr/bin/env bash
# A Windows installer as a user runs it, under Wine in the caller's prefix:
#  1. `setup.exe /S` installs, without asking anything, into %LOCALAPPDATA%\Programs\zolvEYE
#     viewer: the viewer, the stand-in DLL, README.txt, LICENSE.txt and the uninstaller, and
#     nothing else; a Start-menu entry for the viewer with its icon; an uninstall entry for the
#     user (HKCU, which Apps & features lists), and none for the machine.
#  2. The installed viewer streams and ends on Esc (windows_e2e.sh's first checks), with the
#     stand-in beside it, as its one line on standard error says.
#  3. `Uninstall.exe /S` takes away every file and folder the installer made, the Start-menu
#     entry and the uninstall entry, and leaves nothing new behind.
# Usage: windows_installer_e2e.sh WINE SETUP_EXE SCREEN_CHECK_EXE OUTDIR
#   WINE and SCREEN_CHECK_EXE as windows_e2e.sh takes them; WINEPREFIX etc. from the caller.
set -uo pipefail

if [ $# -ne 4 ]; then
    echo "usage: $0 WINE SETUP_EXE SCREEN_CHECK_EXE OUTDIR" >&2
    exit 2
fi
wine="$1"
setup="$(readlink -f "$2")"
screen_check="$(readlink -f "$3")"
mkdir -p "$4"
out="$(cd "$4" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/e2e_lib.sh"
# Wine would copy the Start-menu entry into the desktop's menus outside the prefix.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d"
: "${WINEPREFIX:?the prefix to install into}"
source "$here/wine_lib.sh"

product="zolvEYE viewer"
key="HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"
machine_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"
files="LICENSE.txt README.txt Uninstall.exe recorder recorder/zolvEYE_CAM.dll zolvEYE3DUSB_Sample.exe zolvEYE_CAM.dll zolvrec.exe "

win_env() { "$wine" cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unix_path() { "$wine" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
# reg_value NAME: the uninstall entry's value NAME, or nothing.
reg_value() {
    "$wine" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}
# Every file and folder of the prefix's user profile but its temporary folder, where the
# uninstaller runs a copy of itself that Windows removes at its own time.
profile_files() {
    (cd "$profile" && find . -mindepth 1 -path "./${temp#"$profile"/}" -prune -o -print | sort)
}

wine_begin || exit 1
local_app_data="$(win_env LOCALAPPDATA)"
inst_win="$local_app_data\\Programs\\$product"
inst="$(unix_path "$inst_win")"
profile="$(unix_path "$(win_env USERPROFILE)")"
temp="$(unix_path "$(win_env TEMP)")"
shortcut="$(unix_path "$(win_env APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\$product.lnk")"
if [ -z "$local_app_data" ] || [ -z "$inst" ] || [ ! -d "$profile" ]; then
    echo "FAIL: no user folders in $WINEPREFIX ('$local_app_data', '$profile')" >&2
    exit 1
fi
# What an earlier, interrupted run may have left.
rm -rf "$inst" "$shortcut"
"$wine" reg delete "$key" /f >/dev/null 2>&1
profile_files >"$out/profile_before.txt"

# ---- 1: silent install ----
"$wine" "$setup" /S >"$out/setup.log" 2>&1 || fail "setup /S ended with status $?"
"$wineserver_bin" -w
installed="$(cd "$inst" 2>/dev/null && find . -mindepth 1 -printf '%P\n' | sort | tr '\n' ' ')"
[ "$installed" = "$files" ] ||
    fail "$inst_win holds '$installed', expected '$files'"
grep -q "maker's zolvEYE_CAM.dll" "$inst/README.txt" 2>/dev/null ||
    fail "the installed README.txt does not say where the maker's zolvEYE_CAM.dll goes"
if [ -f "$shortcut" ]; then
    # A shell link names its target (and the icon, the viewer's own) in the link's text.
    grep -qa "zolvEYE3DUSB_Sample.exe" "$shortcut" ||
        fail "the Start-menu entry does not point at the viewer"
else
    fail "no Start-menu entry ($shortcut)"
fi
bits=32
case "$(basename "$setup")" in *-win64-setup.exe) bits=64 ;; esac
[ "$(reg_value DisplayName)" = "$product ($bits-bit)" ] ||
    fail "uninstall entry: DisplayName '$(reg_value DisplayName)', expected '$product ($bits-bit)'"
[ "$(reg_value InstallLocation)" = "$inst_win" ] ||
    fail "uninstall entry: InstallLocation '$(reg_value InstallLocation)', expected '$inst_win'"
[ "$(reg_value UninstallString)" = "\"$inst_win\\Uninstall.exe\"" ] ||
    fail "uninstall entry: UninstallString '$(reg_value UninstallString)'"
[ "$(reg_value QuietUninstallString)" = "\"$inst_win\\Uninstall.exe\" /S" ] ||
    fail "uninstall entry: QuietUninstallString '$(reg_value QuietUninstallString)'"
[ "$(reg_value DisplayIcon)" = "$inst_win\\zolvEYE3DUSB_Sample.exe,0" ] ||
    fail "uninstall entry: DisplayIcon '$(reg_value DisplayIcon)'"
[ -n "$(reg_value DisplayVersion)" ] || fail "uninstall entry: no DisplayVersion"
if "$wine" reg query "$machine_key" >/dev/null 2>&1; then
    fail "the installer wrote an uninstall entry for the whole machine ($machine_key)"
fi
profile_files >"$out/profile_installed.txt"

# ---- 2: the installed viewer streams ----
if [ -f "$inst/zolvEYE3DUSB_Sample.exe" ]; then
    ZOLV_E2E_STREAM_ONLY=1 "$here/windows_e2e.sh" "$wine" "$inst/zolvEYE3DUSB_Sample.exe" \
        "$screen_check" "$out/e2e" || fail "the installed viewer's end-to-end checks failed"
    line="$(tr -d '\r' <"$out/e2e/viewer1.log" 2>/dev/null |
        grep '^zolvEYE_CAM: stand-in camera (simulated), version ')"
    case "${line,,}" in
    *$'\n'*) fail "the stand-in spoke more than once: '${line}'" ;;
    *"\\programs\\${product,,}\\zolveye_cam.dll") ;;
    *) fail "the installed viewer did not say once that it loaded the stand-in beside it: '${line}'" ;;
    esac
fi
profile_files >"$out/profile_used.txt"

# ---- 3: silent uninstall ----
# The uninstaller copies itself to the temporary folder and runs from there, so that it can
# delete itself: the run is over when the prefix's last process has gone.
"$wine" "$inst_win\\Uninstall.exe" /S >"$out/uninstall.log" 2>&1 || fail "Uninstall.exe /S ended with status $?"
"$wineserver_bin" -w
[ ! -e "$inst" ] || fail "$inst_win is still there: $(cd "$inst" && find . -mindepth 1 | tr '\n' ' ')"
[ ! -e "$shortcut" ] || fail "the Start-menu entry is still there"
if "$wine" reg query "$key" >/dev/null 2>&1; then
    fail "the uninstall entry is still there ($key)"
fi
profile_files >"$out/profile_after.txt"
# Nothing the installer made is left, and the uninstaller made nothing.
left="$(comm -12 <(comm -13 "$out/profile_before.txt" "$out/profile_installed.txt") "$out/profile_after.txt")"
[ -z "$left" ] || fail "left behind after the uninstall: $(tr '\n' ' ' <<<"$left")"
made="$(comm -13 "$out/profile_used.txt" "$out/profile_after.txt")"
[ -z "$made" ] || fail "made by the uninstall: $(tr '\n' ' ' <<<"$made")"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; outputs in $out" >&2
    exit 1
fi
echo "$(basename "$setup") installs silently, its viewer streams, and its uninstaller leaves nothing"
