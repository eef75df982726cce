#!/usr/bin/env bash
# The README's Install and removal commands for the Debian package, run as they stand, against a
# scratch root instead of this machine: apt and dpkg-divert work on the scratch root's own dpkg
# database, install writes under it, and the build steps are left out (the package is given).
# After install, the package's files are there; after moving the stand-in aside for a camera as
# "Using your camera" says, the diversion is registered; after the removal commands nothing of
# the package and no diversion is left, with or without the diversion having been made.
# Usage: readme_install_e2e.sh PACKAGE_DIR SOURCE_DIR OUTDIR
set -uo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 PACKAGE_DIR SOURCE_DIR OUTDIR" >&2
    exit 2
fi
debs=("$1"/*.deb)
readme="$(cd "$2" && pwd)/README.md"
mkdir -p "$3"
out="$(cd "$3" && pwd)"
source "$(dirname "$0")/../test_lib.sh"
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || {
    echo "FAIL: expected one .deb in $1" >&2
    exit 1
}

# The fenced sh blocks of the README section headed $1, in order, each ending in a line "#--".
section_blocks() {
    awk -v head="## $1" '
        $0 == head { inside = 1; next }
        inside && /^## / { inside = 0 }
        inside && /^ *```sh$/ { block = 1; next }
        inside && block && /^ *```$/ { block = 0; print "#--"; next }
        inside && block { sub(/^  /, ""); print }
    ' "$readme"
}
# Block $2 (1-based) of section $1.
block() {
    section_blocks "$1" | awk -v n="$2" '/^#--$/ { i++; next } i == n - 1 { print }'
}

install_block="$(block Install 1)"
remove_block="$(block Install 2)"
camera_block="$(block "Using your camera" 1)"
for b in install_block remove_block camera_block; do
    [ -n "${!b}" ] || fail "the README has no $b"
done
grep -q 'apt install ./build/release/zolveye_\*.deb' <<<"$install_block" ||
    fail "the install block does not install the release build's package: $install_block"

root="$out/root"
work="$out/work"
# Runs README lines in work/ with the system's tools pointed at the scratch root.
run_readme() {
    (
        cd "$work" || exit 1
        sudo() { "$@"; }
        scripts/setup.sh() { :; }
        cmake() { :; }
        apt() {
            case "$1" in
            install) command dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless -i "$2" ;;
            remove) command dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless -r "$2" ;;
            *) echo "unexpected: apt $*" >&2; return 1 ;;
            esac
        }
        dpkg-divert() { command dpkg-divert --root="$root" "$@"; }
        install() {
            local args=("$@")
            local last=$((${#args[@]} - 1))
            args[last]="$root${args[last]}"
            command install "${args[@]}"
        }
        set -e
        eval "$1"
    )
}
fresh_root() {
    rm -rf "$root" "$work"
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers" \
        "$root/usr/local/lib" "$work/build/release"
    touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
    cp "${debs[0]}" "$work/build/release/"
    echo "a camera library" >"$work/libzolvEYE_CAM.so"
}
package_files() {
    (cd "$root" && find usr -mindepth 1 -not -type d -not -path 'usr/local/*' | sort)
}

# With the camera's library put in place, then everything removed.
fresh_root
run_readme "$install_block" || fail "the install commands failed"
[ -x "$root/usr/libexec/zolveye/zolvEYE3DUSB_Sample" ] || fail "the viewer is not installed"
[ -f "$root/usr/libexec/zolveye/libzolvEYE_CAM.so" ] || fail "the stand-in is not installed"
run_readme "$camera_block" || fail "the commands for the camera failed"
[ -f "$root/usr/libexec/zolveye/libzolvEYE_CAM.so.stand-in" ] || fail "the stand-in was not moved aside"
[ ! -e "$root/usr/libexec/zolveye/libzolvEYE_CAM.so" ] || fail "the stand-in is still in the viewer's folder"
[ -f "$root/usr/local/lib/libzolvEYE_CAM.so" ] || fail "the camera's library is not in /usr/local/lib"
[ -n "$(dpkg-divert --root="$root" --list)" ] || fail "no diversion registered"
run_readme "$remove_block" || fail "the removal commands failed"
left="$(package_files)"
[ -z "$left" ] || fail "files left after removal: $left"
diversions="$(dpkg-divert --root="$root" --list)"
[ -z "$diversions" ] || fail "diversions left after removal: $diversions"
dpkg --root="$root" -s zolveye 2>/dev/null | grep -q '^Status: install' && fail "the package is still installed"
[ -f "$root/usr/local/lib/libzolvEYE_CAM.so" ] || fail "the removal took the camera's own library"

# Without the diversion: the removal commands still run through and leave nothing.
fresh_root
run_readme "$install_block" || fail "the install commands failed (second time)"
run_readme "$remove_block" || fail "the removal commands failed without a diversion"
left="$(package_files)"
[ -z "$left" ] || fail "files left after removal without a diversion: $left"

[ "$failures" -eq 0 ] || exit 1
echo "the README's install, camera and removal commands leave nothing behind"
