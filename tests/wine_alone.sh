#!/bin/sh
# A Windows program that makes windows, run under Wine on a virtual X display of its own.
# Wine's desktop belongs to the first process of a prefix and keeps that process's display (or
# none at all) while the prefix's server runs, so a window test started while an earlier test
# or wineboot still has the server would make no window. This waits until they and their
# server have gone; ctest runs the window tests one at a time. The display is the first free
# one from ZOLV_XVFB_FIRST (default 99): test runs side by side start from numbers far apart.
# Usage: WINEPREFIX=... tests/wine_alone.sh LOADER PROGRAM [ARGUMENTS]
set -eu
wineserver -w
exec xvfb-run -a -n "${ZOLV_XVFB_FIRST:-99}" -s "-screen 0 1024x768x24 -noreset" "$@"
