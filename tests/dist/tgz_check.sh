#!/usr/bin/env bash
# The tarball holds one folder, zolveye-VERSION-Linux-CPU, whose tree is the Debian package's
# /usr file for file (same names, kinds, modes and link targets), whole and movable
# (dist_lib.sh: check_tree on it where it was unpacked).
# Usage: tgz_check.sh PACKAGE_DIR BUILD_DIR SOURCE_DIR VERSION OUTDIR
set -uo pipefail

if [ $# -ne 5 ]; then
    echo "usage: $0 PACKAGE_DIR BUILD_DIR SOURCE_DIR VERSION OUTDIR" >&2
    exit 2
fi
build="$(cd "$2" && pwd)"
source_dir="$(cd "$3" && pwd)"
version="$4"
mkdir -p "$5"
out="$(cd "$5" && pwd)"

source "$(dirname "$0")/../e2e/e2e_lib.sh"
source "$(dirname "$0")/dist_lib.sh"

tgzs=("$1"/*.tar.gz)
debs=("$1"/*.deb)
if [ "${#tgzs[@]}" -ne 1 ] || [ ! -f "${tgzs[0]}" ] || [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "FAIL: expected one .tar.gz and one .deb in $1" >&2
    exit 1
fi
top="zolveye-$version-Linux-$(uname -m)"
[ "$(basename "${tgzs[0]}")" = "$top.tar.gz" ] || fail "the tarball is named $(basename "${tgzs[0]}")"

rm -rf "$out/tgz" "$out/deb"
mkdir -p "$out/tgz" "$out/deb"
tar -xzf "${tgzs[0]}" -C "$out/tgz" || fail "the tarball does not unpack"
dpkg-deb -x "${debs[0]}" "$out/deb" || fail "the Debian package does not unpack"
folders="$(ls "$out/tgz" | tr '\n' ' ')"
[ "$folders" = "$top " ] || fail "the tarball holds '$folders', expected the one folder $top"

tree() { (cd "$1" && find . -mindepth 1 -printf '%p %y %m %l\n' | sort); }
if [ "$(tree "$out/tgz/$top")" != "$(tree "$out/deb/usr")" ]; then
    fail "the tarball's tree differs from the Debian package's /usr:"
    diff <(tree "$out/tgz/$top") <(tree "$out/deb/usr") >&2
fi
check_tree "$out/tgz/$top" "$build" "$source_dir"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "the tarball is the Debian package's tree in one folder"
