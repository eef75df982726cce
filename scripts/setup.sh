#!/usr/bin/env bash
# Installs what a task needs on a Debian machine, and nothing more.
# Usage: scripts/setup.sh PURPOSE... [PACKAGE...]
#   build     compilers, CMake and Qt: building the viewer and the stand-in camera
#   headless  a virtual X display and the tools that drive it: running the viewer without one
#   package   what CPack needs for the Debian package (dpkg-shlibdeps and file)
#   test      all of the above, and what the tests, checks, fuzzers and benchmarks use
# Any other word is a package name (for example the Windows toolchains or the OpenCV peer of
# the benchmarks). Idempotent: packages already present are skipped, and apt is not touched when
# none is missing.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

build=(build-essential cmake ninja-build pkg-config qt6-base-dev libgl-dev
    # PNG (the depth legend the build draws; recordings) through libpng with zlib, the
    # recordings' JSON through nlohmann-json.
    libpng-dev zlib1g-dev nlohmann-json3-dev
    # The dialog's font: the layout is measured in its units.
    fonts-liberation2)
headless=(xvfb xauth xdotool x11-utils imagemagick)
package=(dpkg-dev file)
test=("${build[@]}" "${headless[@]}" "${package[@]}"
    clang clang-format clang-tidy libclang-rt-14-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    # Reading labels back from screenshots.
    tesseract-ocr
    # The menu entry's and AppStream file's validators, and the package's linter.
    desktop-file-utils appstream lintian)

if [ $# -eq 0 ]; then
    echo "usage: $0 build|headless|package|test... [package...]" >&2
    exit 2
fi
packages=()
for word in "$@"; do
    case "$word" in
    build) packages+=("${build[@]}") ;;
    headless) packages+=("${headless[@]}") ;;
    package) packages+=("${package[@]}") ;;
    test) packages+=("${test[@]}") ;;
    *) packages+=("$word") ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
# One name once, in the order first asked for.
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | awk 'NF && !seen[$0]++')

if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: all packages present"
    exit 0
fi

echo "setup: installing ${missing[*]}"
as_root apt-get update -qq
DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
