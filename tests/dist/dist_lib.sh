# Checks of an installed tree (cmake --install, the unpacked Debian package or tarball), and a
# run of the installed viewer as a user starts it. Sourced after e2e_lib.sh (fail, failures).
# shellcheck shell=bash

dist_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
app_id=org.zolveye.viewer
icon_sizes=(16 22 24 32 48 64 128 256)

# check_tree PREFIX FORBIDDEN...: the layout README.md and cmake/Install.cmake promise, whole
# and working, with no trace of the folders it was built in (FORBIDDEN: absolute paths that no
# installed file may name).
check_tree() {
    local prefix="$1" f link real size
    shift
    echo "checking the tree under $prefix"

    # The launcher: a relative link (the tree can be moved) to the viewer in its own folder.
    link="$prefix/bin/zolveye"
    if [ ! -L "$link" ]; then
        fail "bin/zolveye is not a link"
    else
        case "$(readlink "$link")" in
        /*) fail "bin/zolveye links an absolute path: $(readlink "$link")" ;;
        esac
        real="$(readlink -f "$link")"
        if [ "$real" != "$(readlink -f "$prefix/libexec/zolveye/zolvEYE3DUSB_Sample")" ] || [ ! -x "$real" ]; then
            fail "bin/zolveye does not lead to an executable libexec/zolveye/zolvEYE3DUSB_Sample"
        fi
    fi
    # The viewer's folder holds the viewer and the stand-in, nothing else (no test library).
    f="$(cd "$prefix/libexec/zolveye" 2>/dev/null && find . -mindepth 1 -printf '%P %m\n' | sort | tr '\n' ' ')"
    if [ "$f" != "libzolvEYE_CAM.so 644 zolvEYE3DUSB_Sample 755 " ]; then
        fail "libexec/zolveye holds '$f', expected the viewer (755) and the stand-in (644) only"
    fi
    # Libraries come from the system's folders only: no run path into a build tree.
    for f in "$prefix/libexec/zolveye/zolvEYE3DUSB_Sample" "$prefix/libexec/zolveye/libzolvEYE_CAM.so"; do
        if readelf -d "$f" 2>/dev/null | grep -qE '\((RPATH|RUNPATH)\)'; then
            fail "$f has a run path: $(readelf -d "$f" | grep -E 'RPATH|RUNPATH')"
        fi
    done
    for f in "$@"; do
        if grep -rlF -- "$f" "$prefix" >/dev/null 2>&1; then
            fail "installed files name $f: $(grep -rlF -- "$f" "$prefix" | tr '\n' ' ')"
        fi
    done

    # The menu entry and the software centre's description, as their own tools check them.
    desktop-file-validate "$prefix/share/applications/$app_id.desktop" ||
        fail "desktop-file-validate rejects the installed desktop entry"
    appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" ||
        fail "appstreamcli rejects the installed metainfo file"
    f="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$prefix/share/applications/$app_id.desktop")"
    [ -L "$prefix/bin/$f" ] || fail "the desktop entry starts '$f', which bin/ does not hold"
    f="$(sed -n 's/^Icon=//p' "$prefix/share/applications/$app_id.desktop")"
    [ "$f" = "$app_id" ] || fail "the desktop entry's icon is '$f', expected $app_id"
    for size in "${icon_sizes[@]}"; do
        f="$prefix/share/icons/hicolor/${size}x$size/apps/$app_id.png"
        if [ "$(identify -format '%wx%h' "$f" 2>/dev/null)" != "${size}x$size" ]; then
            fail "no ${size}x$size icon at $f"
        fi
    done

    # The manual page and the documents a package carries.
    if ! gzip -t "$prefix/share/man/man1/zolveye.1.gz" 2>/dev/null ||
        ! man -l "$prefix/share/man/man1/zolveye.1.gz" 2>/dev/null | grep -q "libzolvEYE_CAM.so"; then
        fail "the manual page share/man/man1/zolveye.1.gz does not read"
    fi
    for f in README.md copyright changelog.gz depth-legend.png; do
        [ -s "$prefix/share/doc/zolveye/$f" ] || fail "share/doc/zolveye/$f is missing"
    done
    # The manual page lists the depth colours the build drew from the palette.
    man -l "$prefix/share/man/man1/zolveye.1.gz" 2>/dev/null | grep -qE "cyan +[0-9]+ to [0-9]+ mm" ||
        fail "the manual page does not list the depth colours"
    grep -q "^License: Expat" "$prefix/share/doc/zolveye/copyright" 2>/dev/null ||
        fail "share/doc/zolveye/copyright does not give the licence"
}

# listing PREFIX: every file, link and folder under PREFIX with its size, mode and times, to
# compare before and after a run.
listing() {
    (cd "$1" && find . -printf '%p %y %s %m %T@ %C@ %l\n' | sort)
}

# run_installed PREFIX VERSION SCREEN_CHECK OUT: the installed viewer started through its launcher by a
# user with an empty home, from a folder of no importance, with a prefix made read-only (for
# root, who may write anyway, the prefix is compared before and after). The end-to-end checks
# of tests/e2e/viewer_e2e.sh must pass, the prefix and the home must stay as they were, and the
# only output must be the stand-in's one line naming the file beside the installed viewer.
run_installed() {
    local prefix="$1" version="$2" screen_check="$3" out="$4" before after log want status=0
    local home="$out/home" runtime="$out/runtime" elsewhere="$out/elsewhere"
    rm -rf "$home" "$runtime" "$elsewhere" "$out/e2e"
    mkdir -p "$home" "$runtime" "$elsewhere"
    chmod 700 "$runtime"

    chmod -R a-w "$prefix"
    before="$(listing "$prefix")"
    (
        cd "$elsewhere" &&
            env -u LD_LIBRARY_PATH -u LD_PRELOAD -u XDG_CONFIG_HOME -u XDG_CACHE_HOME \
                -u XDG_DATA_HOME -u ZOLV_E2E_ON_XVFB HOME="$home" XDG_RUNTIME_DIR="$runtime" \
                "$dist_dir/../e2e/viewer_e2e.sh" "$prefix/bin/zolveye" "$screen_check" "$out/e2e"
    ) || status=$?
    after="$(listing "$prefix")"
    chmod -R u+w "$prefix"

    [ "$status" -eq 0 ] || fail "the end-to-end checks of the installed viewer failed"
    if [ "$before" != "$after" ]; then
        fail "the viewer changed its prefix:"
        diff <(echo "$before") <(echo "$after") | head -n 20 >&2
    fi
    if [ -n "$(find "$home" "$runtime" "$elsewhere" -mindepth 1 -print -quit)" ]; then
        fail "the viewer wrote into the home, runtime or current folder: $(find "$home" "$runtime" "$elsewhere" -mindepth 1 | head -n 5 | tr '\n' ' ')"
    fi
    want="libzolvEYE_CAM: stand-in camera (simulated), version $version, $(readlink -f "$prefix/libexec/zolveye/libzolvEYE_CAM.so")"
    for log in "$out/e2e/viewer1.log" "$out/e2e/viewer2.log"; do
        if [ "$(cat "$log" 2>/dev/null)" != "$want" ]; then
            fail "$(basename "$log"): the output is not just the stand-in's line '$want':"
            cat "$log" >&2
        fi
    done
}
