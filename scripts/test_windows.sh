#!/usr/bin/env bash
# The Windows builds, cross-compiled with mingw-w64: the 32-bit one camera owners need (win32)
# and the 64-bit one (win64). Each compiles every toolkit-free layer and a unit that includes
# the full <windows.h> before every product header.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
for preset in win32 win64; do
    cmake --preset "$preset"
    cmake --build --preset "$preset" -j "$(nproc)"
done
echo "windows: win32 and win64 built"
