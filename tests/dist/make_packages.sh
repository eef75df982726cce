#!/usr/bin/env bash
# Makes the packages of a build afresh into OUTDIR with CPack, as `--target package` does:
# the Debian package and the tarball.
# Usage: make_packages.sh BUILD_DIR OUTDIR
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD_DIR OUTDIR" >&2
    exit 2
fi
rm -rf "$2"
mkdir -p "$2"
cpack --config "$1/CPackConfig.cmake" -B "$2"
ls -l "$2"
