#!/usr/bin/env bash
# zolvrec export's output folder: a new or empty folder is written; a folder holding files is
# refused with one line and status 1, nothing changed, unless --force, which replaces only
# regular files of the names it writes (tracking.csv, depth_NNNNNN.png) and leaves every other
# file alone; a link under such a name (leading outside, or dangling) is never followed, with
# --force or without, and what it leads to keeps its bytes.
# Usage: export_output.sh VIEW_PROBE RECORDER_LIB STANDIN_LIB ZOLVREC OUTDIR
set -uo pipefail
probe="$1" recorder="$2" standin="$3" zolvrec="$4" out="$5"
rm -rf "$out"
mkdir -p "$out/recorder"
source "$(dirname "$0")/../test_lib.sh"
cp "$recorder" "$out/recorder/libzolvEYE_CAM.so"
cp "$standin" "$out/recorder/libzolvEYE_CAM.maker.so"

ZOLVCAM_FPS=30 ZOLVREC_DIR="$out/rec" "$probe" "$out/recorder" 4 "$out/probe.txt" \
    2>"$out/probe.log" || fail "no recording: $(cat "$out/probe.log")"
first="$(python3 -c 'import json,sys
for l in open(sys.argv[1]):
    d = json.loads(l)
    if "frame" in d and d.get("small", {}).get("png"):
        print("depth_%06d.png" % d["frame"]); break' "$out/rec/frames.jsonl")"
[ -n "$first" ] || fail "the recording has no depth image"

# A folder's state: every name with its kind and, for files and links, what they hold or lead to.
state() {
    (cd "$1" && find . -mindepth 1 -printf '%p %y %l\n' | sort &&
        find . -mindepth 1 -type f -exec md5sum {} + | sort)
}

# case_export NAME DIR STATUS [--force]: DIR (under $out) was set up; export into it must end
# with STATUS; on failure it says one line and changes nothing, there or outside.
case_export() {
    local name="$1" dir="$out/$2" want="$3" status before outside
    shift 3
    before="$(state "$dir")"
    outside="$(state "$out/outside")"
    "$zolvrec" export "$out/rec" "$dir" "$@" >"$out/$name.stdout" 2>"$out/$name.err"
    status=$?
    [ "$status" -eq "$want" ] || fail "$name: status $status, expected $want: $(cat "$out/$name.err")"
    [ "$(state "$out/outside")" = "$outside" ] || fail "$name: something outside the folder changed"
    if [ "$want" -ne 0 ]; then
        [ "$(wc -l <"$out/$name.err")" -eq 1 ] || fail "$name: said $(wc -l <"$out/$name.err") lines"
        [ "$(state "$dir")" = "$before" ] || fail "$name: the folder changed"
    else
        [ -f "$dir/tracking.csv" ] && [ ! -L "$dir/tracking.csv" ] || fail "$name: no tracking.csv of its own"
        [ -f "$dir/$first" ] && [ ! -L "$dir/$first" ] || fail "$name: no $first of its own"
        cmp -s "$dir/tracking.csv" "$out/fresh/tracking.csv" || fail "$name: tracking.csv is not the export's"
        cmp -s "$dir/$first" "$out/fresh/$first" || fail "$name: $first is not the export's"
    fi
    echo "$name: status $status $(cat "$out/$name.err")"
}

mkdir -p "$out/outside"
echo "outside" >"$out/outside/target"

"$zolvrec" export "$out/rec" "$out/fresh" >/dev/null 2>"$out/fresh.err" ||
    fail "export into a new folder: $(cat "$out/fresh.err")"
[ -f "$out/fresh/tracking.csv" ] && [ -f "$out/fresh/$first" ] || fail "export into a new folder wrote nothing"

mkdir -p "$out/empty"
case_export empty-folder empty 0

mkdir -p "$out/unrelated"
echo "mine" >"$out/unrelated/notes.txt"
case_export other-files unrelated 1
case_export other-files-forced unrelated 0 --force
[ "$(cat "$out/unrelated/notes.txt")" = "mine" ] || fail "other-files-forced: notes.txt changed"

mkdir -p "$out/stale"
echo "old" >"$out/stale/tracking.csv"
echo "old" >"$out/stale/$first"
case_export earlier-export stale 1
case_export earlier-export-forced stale 0 --force

# Links under the names it writes: refused with --force or without, nothing followed.
for what in tracking.csv "$first"; do
    for link in outside dangling; do
        dir="link-$link-${what%%.*}"
        mkdir -p "$out/$dir"
        echo "old" >"$out/$dir/tracking.csv"
        if [ "$link" = outside ]; then
            ln -sfn "$out/outside/target" "$out/$dir/$what"
        else
            ln -sfn "$out/outside/nothing" "$out/$dir/$what"
        fi
        case_export "$dir" "$dir" 1
        case_export "$dir-forced" "$dir" 1 --force
    done
done
[ "$(cat "$out/outside/target")" = "outside" ] || fail "the file a link leads to changed"
[ ! -e "$out/outside/nothing" ] || fail "a dangling link's target was made"

# A folder of that name under a name it writes, with --force: refused, nothing changed.
mkdir -p "$out/folder/$first"
echo "old" >"$out/folder/tracking.csv"
case_export folder-under-its-name-forced folder 1 --force

[ "$failures" -eq 0 ] && echo "export output: all checks passed"
[ "$failures" -eq 0 ]
