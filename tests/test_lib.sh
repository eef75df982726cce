# What every shell test begins with: failures counted by fail, steps run when the script ends
# (on_exit), scratch folders that go with it, absolute paths, and a virtual X display of the
# script's own. Sourced (bash); e2e/e2e_lib.sh sources it for the scripts that drive a window.
# shellcheck shell=bash

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# on_exit COMMAND: run COMMAND (a shell command line) when the script ends, after those given
# before it.
exit_steps=()
on_exit() {
    exit_steps+=("$1")
    trap run_exit_steps EXIT
}
run_exit_steps() {
    local step
    for step in "${exit_steps[@]}"; do
        eval "$step"
    done
}

# scratch_dir VAR: sets VAR to a new empty folder that is removed when the script ends (in the
# script's own shell, not in a $(...) subshell, so that the removal is registered).
scratch_dir() {
    local made
    made="$(mktemp -d)"
    on_exit "rm -rf '$made'"
    printf -v "$1" '%s' "$made"
}

# abs PATH: PATH as an absolute path (Wine takes no relative prefix, some runs change folder).
abs() { case "$1" in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac }

# own_display "$0" "$@": runs the calling script again on a virtual X display of its own, unless
# it runs on one already; call it before anything else. The first display number is random,
# so runs started at the same moment (ctest runs them side by side) do not both reach for the
# same one. -noreset: the server must not reset when one program leaves while the next connects.
own_display() {
    if [ "${ZOLV_E2E_ON_XVFB:-}" = 1 ]; then
        return 0
    fi
    export ZOLV_E2E_ON_XVFB=1
    exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1024x768x24 -noreset" "$@"
}
