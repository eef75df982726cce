#!/usr/bin/env bash
# The Windows builds, cross-compiled with mingw-w64: the 32-bit one camera owners need (win32)
# and the 64-bit one (win64). Each builds every toolkit-free layer, the viewer, the stand-in
# camera DLL, the unit tests and a unit that includes the full <windows.h> before every product
# header; scripts/check_pe.sh checks the files users get. The win64 tests run under 64-bit Wine;
# the win32 tests under 32-bit Wine where this machine can execute 32-bit x86 code (some of our
# machines have IA-32 emulation off, and 32-bit Wine fails there with "Exec format error").
# After the tests each runnable viewer is driven end to end under the same Wine (tests/e2e/),
# and its view compared with the Linux viewer's, built for that with the default preset.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

scripts/setup.sh test g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine wine64 nsis \
    libz-mingw-w64-dev dpkg-dev

# libpng for the recorder, zolvrec and the stand-in's playback: Debian has none for mingw-w64,
# so both builds compile Debian's source package (cmake/PngFromSource.cmake), fetched once.
if ! png_source="$(png_source)"; then
    echo "windows: no libpng source" >&2
    exit 1
fi

run_win32=false
if can_run_ia32; then
    run_win32=true
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        as_root dpkg --add-architecture i386
    fi
    scripts/setup.sh wine32:i386  # updates the package lists first when it installs
else
    echo "windows: this machine cannot execute 32-bit x86 code; win32 is built and checked, not run"
fi

for preset in win32 win64; do
    # A toolchain file's initial flags (the static runtime) reach only a fresh cache.
    fresh=()
    if [ -f "build/$preset/CMakeCache.txt" ] &&
        [ -n "$(find cmake/toolchains -newer "build/$preset/CMakeCache.txt")" ]; then
        fresh=(--fresh)
    fi
    cmake --preset "$preset" "${fresh[@]}" -DZOLV_PNG_SOURCE_DIR="$png_source"
    cmake --build --preset "$preset" -j "$(nproc)"
done

scripts/check_pe.sh build/win32 i386
scripts/check_pe.sh build/win64 x86-64
# The 32-bit build's own code does its floating point on SSE2, like every other build.
scripts/check_x87.sh build/win32
# The zips and installers users get (viewer, stand-in DLL, README.txt, LICENSE.txt).
for preset in win32 win64; do
    rm -rf "build/$preset/zip"
    cpack --config "build/$preset/CPackConfig.cmake" -B "build/$preset/zip" >/dev/null
done
# --build-only: both builds and the checks of their files, no run under Wine.
if [ "${1:-}" = "--build-only" ]; then
    echo "windows: win32 and win64 built and checked; nothing run under Wine"
    exit 0
fi

# run_tests PRESET: the preset's ctest under the Wine its CMAKE_CROSSCOMPILING_EMULATOR names
# (environment and loader), in a prefix inside the build directory.
run_tests() {
    local preset="$1" wine
    mapfile -t wine < <(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=//p' \
        "build/$preset/CMakeCache.txt" | tr ';' '\n')
    if [ "${#wine[@]}" -eq 0 ]; then
        echo "windows: build/$preset names no CMAKE_CROSSCOMPILING_EMULATOR" >&2
        return 1
    fi
    # The prefix is made once, before tests start Wine processes side by side.
    "${wine[@]}" wineboot --init
    local status=0
    ctest --test-dir "build/$preset" --output-on-failure -j "$(nproc)" || status=$?
    # The environment part of the emulator, then the prefix's server: wait until it has gone.
    "${wine[@]:0:${#wine[@]}-1}" wineserver -w || true
    return "$status"
}

# run_e2e PRESET: the end-to-end scripts under the same Wine as the preset's tests (each on a
# virtual display of its own): the viewer unpacked from the preset's zip, with its stand-in
# DLL, without a camera, without the library, with the flooding test library and with a camera
# that goes and comes back; the installer's silent install, the installed viewer streaming and
# the silent uninstall; then the built viewer's view against the Linux viewer's for the same
# frames; then the built viewer with a library that hangs or leaves a thread running; then the
# viewer recording through the recorder and replaying that recording.
run_e2e() {
    local preset="$1" wine status=0
    mapfile -t wine < <(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=//p' \
        "build/$preset/CMakeCache.txt" | tr ';' '\n')
    if [ "${#wine[@]}" -eq 0 ]; then
        echo "windows: build/$preset names no CMAKE_CROSSCOMPILING_EMULATOR" >&2
        return 1
    fi
    local env=("${wine[@]:0:${#wine[@]}-1}") loader="${wine[-1]}" bin="build/$preset/bin"
    # The tests' unmanaged windows (tests/CMakeLists.txt) get Wine's own caption, which would
    # move every window these scripts read from a screenshot: managed again, as users have them.
    "${env[@]}" "$loader" reg delete 'HKCU\Software\Wine\X11 Driver' /v Managed /f \
        >/dev/null 2>&1 || true
    "${env[@]}" wineserver -w || true
    local zips=("build/$preset/zip/"*"-$preset.zip")
    if [ "${#zips[@]}" -ne 1 ] || [ ! -f "${zips[0]}" ]; then
        echo "windows: build/$preset/zip holds no single $preset zip" >&2
        return 1
    fi
    "${env[@]}" tests/e2e/windows_zip_e2e.sh "$loader" "${zips[0]}" \
        "$bin/e2e_screen_check.exe" "build/$preset/e2e_out" \
        "build/$preset/hostilecam/zolvEYE_CAM.dll" || status=1
    local setups=("build/$preset/zip/"*"-$preset-setup.exe")
    if [ "${#setups[@]}" -ne 1 ] || [ ! -f "${setups[0]}" ]; then
        echo "windows: build/$preset/zip holds no single $preset installer" >&2
        status=1
    else
        "${env[@]}" tests/e2e/windows_installer_e2e.sh "$loader" "${setups[0]}" \
            "$bin/e2e_screen_check.exe" "build/$preset/installer_out" || status=1
    fi
    "${env[@]}" tests/e2e/same_view.sh build/default/bin/zolvEYE3DUSB_Sample "$loader" \
        "$bin/zolvEYE3DUSB_Sample.exe" "build/$preset/same_view_out" || status=1
    "${env[@]}" tests/e2e/windows_reliability_e2e.sh "$loader" "$bin/zolvEYE3DUSB_Sample.exe" \
        "build/$preset/stuckcam/zolvEYE_CAM.dll" "build/$preset/reliability_out" || status=1
    "${env[@]}" tests/e2e/windows_recording_e2e.sh "$loader" "$bin/zolvEYE3DUSB_Sample.exe" \
        "$bin/recorder/zolvEYE_CAM.dll" "$bin/zolvEYE_CAM.dll" "$bin/zolvrec.exe" \
        "build/$preset/recording_out" || status=1
    return "$status"
}

# Each stage runs even when an earlier one failed: one run reports all there is to fix.
failed=()
# side_by_side FUNCTION LOG WHAT: FUNCTION for win64 and, where it runs, win32 at the same time,
# each into build/<preset>/LOG, then both logs in turn. Each build has its own prefix (its own
# Wine server and desktop); its window tests take turns on displays of their own, counted from a
# number of their own (tests/wine_alone.sh) so that two never pick the same one. Most of the
# time goes to the Wine server's round trips, which leave a core free.
side_by_side() {
    local fn="$1" log="$2" what="$3" pid64 pid32=""
    ZOLV_XVFB_FIRST=99 "$fn" win64 >"build/win64/$log" 2>&1 &
    pid64=$!
    if [ "$run_win32" = true ]; then
        ZOLV_XVFB_FIRST=199 "$fn" win32 >"build/win32/$log" 2>&1 &
        pid32=$!
    fi
    wait "$pid64" || failed+=("win64 $what")
    cat "build/win64/$log"
    if [ -n "$pid32" ]; then
        wait "$pid32" || failed+=("win32 $what")
        cat "build/win32/$log"
    fi
}
side_by_side run_tests tests.log tests

# The Linux viewer and stand-in, for the comparison of views (nothing to do when the default
# preset has built them already).
cmake --preset default
cmake --build --preset default -j "$(nproc)" --target zolvEYE3DUSB_Sample zolvEYE_CAM

side_by_side run_e2e e2e.log "end to end"
if [ "${#failed[@]}" -ne 0 ]; then
    echo "windows: FAILED: ${failed[*]}" >&2
    exit 1
fi
if [ "$run_win32" = true ]; then
    echo "windows: win32 and win64 built, checked, tested and run end to end"
else
    echo "windows: win32 and win64 built and checked; win64 tested and run end to end"
fi
