#!/usr/bin/env bash
# cmake --install into a scratch prefix, as a user installs from a build: every file lands under
# the prefix, the tree is whole (dist_lib.sh: check_tree), and the viewer runs from it read-only
# with the stand-in beside it (run_installed).
# Usage: install_e2e.sh BUILD_DIR SOURCE_DIR VERSION SCREEN_CHECK OUTDIR
set -uo pipefail

if [ $# -ne 5 ]; then
    echo "usage: $0 BUILD_DIR SOURCE_DIR VERSION SCREEN_CHECK OUTDIR" >&2
    exit 2
fi
build="$(cd "$1" && pwd)"
source_dir="$(cd "$2" && pwd)"
version="$3"
screen_check="$(readlink -f "$4")"
mkdir -p "$5"
out="$(cd "$5" && pwd)"

source "$(dirname "$0")/../e2e/e2e_lib.sh"
source "$(dirname "$0")/dist_lib.sh"

# A prefix no program would guess, with a space in it: the install must take the one it is given.
prefix="$out/a prefix"
if [ -d "$prefix" ]; then
    chmod -R u+w "$prefix"
    rm -rf "$prefix"
fi
if ! cmake --install "$build" --prefix "$prefix" --strip >"$out/install.log" 2>&1; then
    cat "$out/install.log" >&2
    echo "FAIL: cmake --install failed" >&2
    exit 1
fi
# Every file the install wrote (as it reports them) lies under the prefix.
outside="$(sed -n 's/^-- \(Installing\|Up-to-date\): //p' "$out/install.log" | grep -vF -- "$prefix/" || true)"
[ -z "$outside" ] || fail "cmake --install wrote outside its prefix: $outside"

check_tree "$prefix" "$build" "$source_dir"
run_installed "$prefix" "$version" "$screen_check" "$out"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; outputs in $out" >&2
    exit 1
fi
echo "cmake --install: the tree under '$prefix' is whole and its viewer runs read-only"
