#!/usr/bin/env bash
# The benchmarks of the Windows builds, run under Wine: the same cases and floor ratios as
# scripts/bench.sh, on the same run-time dispatch. Debian has no Google Benchmark for mingw-w64,
# so this builds Debian's source package of it with each mingw toolchain (static, no tests) and
# the bench programs against that. The 64-bit build runs under 64-bit Wine; the 32-bit build is
# built everywhere and run where 32-bit Wine is installed and the machine runs 32-bit code
# (scripts/test_windows.sh installs it on such machines).
# Usage: scripts/bench_windows.sh [benchmark options]
#   Options go to every benchmark program; the default is five repetitions, aggregates only.
#   BENCHMARK_SRC=dir   where the source package is (fetched there with apt-get source when it
#                       holds none; default build/benchmark-src)
#   PROGRAMS="..."      the programs to run (default: colorize_bench frame_bench)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
root="$PWD"
if [ $# -eq 0 ]; then
    set -- --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
fi
read -r -a programs <<<"${PROGRAMS:-colorize_bench frame_bench}"

scripts/setup.sh test g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine64

# The source package, once: apt-get source needs a deb-src entry, which a fresh Debian lacks.
src="${BENCHMARK_SRC:-build/benchmark-src}"
find_source() {
    find "$src" -mindepth 2 -maxdepth 2 -name CMakeLists.txt -path '*/benchmark-*' 2>/dev/null |
        head -n 1 | xargs -r dirname
}
if [ -z "$(find_source)" ]; then
    fetch_source benchmark "$src" || true
fi
benchmark_src="$(find_source)"
if [ -z "$benchmark_src" ]; then
    echo "bench_windows: no Google Benchmark source under $src" >&2
    exit 1
fi
benchmark_src="$(cd "$benchmark_src" && pwd)"
# The package's version as its own build passes it (its sources do not read it from git).
version="$(basename "$benchmark_src")"
version="${version#benchmark-}"

# 32-bit Wine is there and the machine runs 32-bit code.
can_run_32() {
    [ -x /usr/lib/wine/wine ] && can_run_ia32
}

failed=()
for arch in win64 win32; do
    case "$arch" in
        win64) toolchain=mingw-x86_64 loader=/usr/lib/wine/wine64 server=/usr/lib/wine/wineserver64 ;;
        win32) toolchain=mingw-i686 loader=/usr/lib/wine/wine server=/usr/lib/wine/wineserver ;;
    esac
    lib="build/benchmark-$arch"
    bench="build/bench-$arch"
    if [ ! -f "$root/$lib/install/lib/cmake/benchmark/benchmarkConfig.cmake" ]; then
        cmake -S "$benchmark_src" -B "$lib" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/$toolchain.cmake" \
            -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DGIT_VERSION="$version" \
            -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
            -DBENCHMARK_ENABLE_WERROR=OFF -DCMAKE_INSTALL_PREFIX="$root/$lib/install" >/dev/null
        cmake --build "$lib" -j 2
        cmake --install "$lib" >/dev/null
    fi
    cmake -S . -B "$bench" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/$toolchain.cmake" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOLV_BUILD_BENCH=ON -DZOLV_BUILD_VIEWER=OFF \
        -DZOLV_BUILD_TESTS=OFF -Dbenchmark_DIR="$root/$lib/install/lib/cmake/benchmark" >/dev/null
    cmake --build "$bench" -j 2 --target "${programs[@]}"

    if [ "$arch" = win32 ] && ! can_run_32; then
        echo "== $arch: built; not run (no 32-bit Wine here, or the machine runs no 32-bit code)"
        continue
    fi
    export WINEPREFIX="$root/$bench/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    for program in "${programs[@]}"; do
        echo "== $arch $program (Wine)"
        "$loader" "$bench/bin/$program.exe" "$@" || failed+=("$arch $program")
    done
    "$server" -w 2>/dev/null || true
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "bench_windows: failed: ${failed[*]}" >&2
    exit 1
fi
