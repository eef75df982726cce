#!/usr/bin/env bash
# The Debian package as dpkg sees it, then unpacked into a scratch root (dpkg-deb -x): its
# control fields, nothing outside /usr, no maintainer scripts, a changelog for this version, the
# tree whole (dist_lib.sh: check_tree) and the viewer running from it read-only (run_installed).
# Usage: deb_e2e.sh PACKAGE_DIR BUILD_DIR SOURCE_DIR VERSION SCREEN_CHECK OUTDIR
set -uo pipefail

if [ $# -ne 6 ]; then
    echo "usage: $0 PACKAGE_DIR BUILD_DIR SOURCE_DIR VERSION SCREEN_CHECK OUTDIR" >&2
    exit 2
fi
build="$(cd "$2" && pwd)"
source_dir="$(cd "$3" && pwd)"
version="$4"
screen_check="$(readlink -f "$5")"
mkdir -p "$6"
out="$(cd "$6" && pwd)"

source "$(dirname "$0")/../e2e/e2e_lib.sh"
source "$(dirname "$0")/dist_lib.sh"

debs=("$1"/*.deb)
if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "FAIL: expected one .deb in $1, found: ${debs[*]}" >&2
    exit 1
fi
deb="${debs[0]}"
echo "package: $deb"
dpkg-deb --info "$deb" | sed -n '/^ [A-Z]/p'

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = zolveye ] || fail "Package is '$(field Package)', expected zolveye"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', expected $version"
arch="$(dpkg --print-architecture)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)', expected $arch"
[ "$(basename "$deb")" = "zolveye_${version}_$arch.deb" ] || fail "the file is named $(basename "$deb")"
# Found by dpkg-shlibdeps in the viewer and the stand-in, and the window system plugin.
depends="$(field Depends)"
for dep in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins; do
    case ", $depends," in
    *", $dep,"* | *", $dep "*) ;;
    *) fail "Depends does not name $dep: $depends" ;;
    esac
done
# A package without maintainer scripts: dpkg alone installs and removes it.
ctl="$out/control"
rm -rf "$ctl"
dpkg-deb --control "$deb" "$ctl"
scripts="$(cd "$ctl" && ls | grep -vx 'control\|md5sums' | tr '\n' ' ')"
[ -z "$scripts" ] || fail "the package has maintainer scripts or other control files: $scripts"
# Everything under /usr.
outside="$(dpkg-deb --contents "$deb" | awk '{ print $6 }' | grep -v '^\./$' | grep -v '^\./usr/' || true)"
[ -z "$outside" ] || fail "the package installs outside /usr: $outside"

root="$out/root"
if [ -d "$root" ]; then
    chmod -R u+w "$root"
    rm -rf "$root"
fi
mkdir -p "$root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
# The newest changelog entry is this version's.
zcat "$root/usr/share/doc/zolveye/changelog.gz" >"$out/changelog"
logged="$(dpkg-parsechangelog -l "$out/changelog" -S Version 2>&1)"
[ "$logged" = "$version" ] || fail "the changelog's newest entry is '$logged', expected $version"

check_tree "$root/usr" "$build" "$source_dir"
run_installed "$root/usr" "$version" "$screen_check" "$out"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; outputs in $out" >&2
    exit 1
fi
echo "the Debian package is whole and its viewer runs from the unpacked tree"
