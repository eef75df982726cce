# What the scripts share: running as root, the Debian source packages the Windows builds
# compile, and whether this machine runs 32-bit x86 code. Sourced (bash).
# shellcheck shell=bash

# as_root COMMAND...: COMMAND as root (through sudo unless we are root).
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

# ensure_deb_src: apt knows the archive's source packages (apt-get source needs a deb-src
# entry, which a fresh Debian lacks: it gets the entries of debian.sources as deb-src).
ensure_deb_src() {
    if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        return 0
    fi
    echo "adding the deb-src entries of /etc/apt/sources.list.d/debian.sources"
    sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
        as_root tee /etc/apt/sources.list.d/zolv-deb-src.sources >/dev/null
    as_root apt-get update -qq
}

# fetch_source PACKAGE DIR: Debian's source package PACKAGE unpacked under DIR, the newest
# version the archive lists first, else the next (a mirror may list a security update before
# it serves its files). False when none could be fetched.
fetch_source() {
    local package="$1" dir="$2" version
    ensure_deb_src
    mkdir -p "$dir"
    for version in "" $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -rV); do
        if (cd "$dir" && apt-get source -qq "$package${version:+=$version}"); then
            return 0
        fi
    done
    echo "apt-get source $package failed" >&2
    return 1
}

# png_source: the folder of Debian's libpng1.6 source package under build/deps, fetched there
# once; the Windows builds compile it (Debian has no libpng for mingw-w64) and so does the fuzz
# build, instrumented (cmake/PngFromSource.cmake). Prints the absolute path; false when there
# is none and none could be fetched.
png_source() {
    local deps=build/deps found
    find_png() {
        find "$deps" -mindepth 2 -maxdepth 2 -name png.c -path '*/libpng1.6-*' 2>/dev/null |
            sort -V | tail -n 1 | xargs -r dirname
    }
    found="$(find_png)"
    if [ -z "$found" ]; then
        fetch_source libpng1.6 "$deps" >&2 || true
        found="$(find_png)"
    fi
    if [ -z "$found" ]; then
        echo "no libpng source under $deps" >&2
        return 1
    fi
    (cd "$found" && pwd)
}

# can_run_ia32: this machine executes 32-bit x86 code (some of our machines have IA-32
# emulation off, and 32-bit programs fail there with "Exec format error"). One probe: a static
# 32-bit program, assembled by binutils with no 32-bit library, that only exits with 42.
can_run_ia32() {
    local dir rc=0
    dir=$(mktemp -d)
    # shellcheck disable=SC2016  # $1 and $42 are the assembler's immediates
    printf '.globl _start\n_start:\n movl $1, %%eax\n movl $42, %%ebx\n int $0x80\n' >"$dir/probe.s"
    if as --32 -o "$dir/probe.o" "$dir/probe.s" && ld -m elf_i386 -o "$dir/probe" "$dir/probe.o"; then
        "$dir/probe" 2>/dev/null || rc=$?
    fi
    rm -rf "$dir"
    [ "$rc" -eq 42 ]
}
