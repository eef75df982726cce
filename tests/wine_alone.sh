#!/bin/sh
# A Windows program that makes windows, run under Wine on a virtual X display of its own.
# Wine's desktop belongs to the first process of a prefix and keeps that process's display (or
# none at all) while the prefix's server runs, so a window test started while an earlier test
# or wineboot still has the server would make no window. This waits until they and their
# server have gone; ctest runs the window tests one at a time.
# Usage: WINEPREFIX=... tests/wine_alone.sh LOADER PROGRAM [ARGUMENTS]
set -eu
wineserver -w
exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$@"
