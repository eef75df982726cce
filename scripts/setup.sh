#!/usr/bin/env bash
# Installs what building, testing and running the viewer need on a Debian machine.
# Idempotent: packages already present are skipped, and apt is not touched when none is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    clang clang-format clang-tidy libclang-rt-14-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev libgl-dev
    xvfb xauth xdotool x11-utils imagemagick tesseract-ocr
    fonts-liberation2
    # Packages and their checks: desktop entry and AppStream validators, dpkg-shlibdeps and file
    # (CPack's Debian dependencies), lintian.
    desktop-file-utils appstream dpkg-dev file lintian
)
# Recording and replay (recording/, recorder/, zolvrec/): PNG through libpng with zlib, JSON
# through nlohmann-json.
packages+=(libpng-dev zlib1g-dev nlohmann-json3-dev)
# Extra packages asked for by the caller (for example the OpenCV peer of the benchmarks).
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: all packages present"
    exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
