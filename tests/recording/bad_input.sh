#!/usr/bin/env bash
# Bad recordings and depth folders: each gives one line naming the file (and the frame where
# there is one) from zolvrec check and from the stand-in, whose camera then reads as not
# connected (a fault in the session or the first frame) or goes away when play reaches the
# fault; nothing crashes, and nothing waits on a FIFO put where a file should be. Also: a recorder without the maker's library, and a recording
# whose folder goes away mid-session (the camera keeps working).
# And the recorder in front of a library that answers nonsense at 200 frames a second: the
# frames reach the viewer, and what was recorded checks.
# Usage: bad_input.sh VIEW_PROBE RECORDER_LIB STANDIN_LIB ZOLVREC OUTDIR HOSTILE_LIB
set -uo pipefail
probe="$1" recorder="$2" standin="$3" zolvrec="$4" out="$5" hostile="$6"
rm -rf "$out"
mkdir -p "$out/recorder" "$out/standin" "$out/nomaker"
source "$(dirname "$0")/../test_lib.sh"
cp "$recorder" "$out/recorder/libzolvEYE_CAM.so"
cp "$standin" "$out/recorder/libzolvEYE_CAM.maker.so"
cp "$standin" "$out/standin/libzolvEYE_CAM.so"
cp "$recorder" "$out/nomaker/libzolvEYE_CAM.so"

# A good recording to spoil.
ZOLVCAM_FPS=30 ZOLVREC_DIR="$out/good" "$probe" "$out/recorder" 8 "$out/good.txt" \
    2>"$out/good.log" || fail "no good recording: $(cat "$out/good.log")"
"$zolvrec" check "$out/good" >/dev/null || fail "the good recording does not pass"

# png.py OUT WIDTH HEIGHT BITS [CLAIM_WIDTH CLAIM_HEIGHT]: a grey PNG; its header may claim
# other dimensions than its pixels have.
png() {
    python3 - "$@" <<'PY'
import struct, sys, zlib
out, w, h, bits = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
cw, ch = (int(sys.argv[5]), int(sys.argv[6])) if len(sys.argv) > 6 else (w, h)
def chunk(t, d):
    return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
raw = b''.join(b'\0' + bytes(w * bits // 8) for _ in range(h))
data = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', cw, ch, bits, 0, 0, 0, 0))
        + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))
open(out, 'wb').write(data)
PY
}

# case NAME EXPECT... : $out/NAME is set up; zolvrec check and the stand-in must each say one
# line holding every EXPECT, and the stand-in's camera must be missing or go away before the
# recording (8 frames) has played once and a half. Neither may hang.
case_check() {
    local name="$1" dir="$out/$1" status
    shift
    timeout 60 "$zolvrec" check "$dir" >"$dir.check.out" 2>"$dir.check.err"
    status=$?
    [ "$status" -eq 1 ] || fail "$name: zolvrec check ended with $status, expected 1"
    [ "$(wc -l <"$dir.check.err")" -eq 1 ] || fail "$name: zolvrec said $(wc -l <"$dir.check.err") lines"
    # Leak checks off here: a probe that finds no camera ends with the library still mapped
    # (it cannot be unloaded), and LeakSanitizer's scan at exit faults on that library's
    # thread-local storage in this glibc, whatever the library did. AddressSanitizer's other
    # checks stay on.
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" ZOLVCAM_PLAYBACK="$dir" ZOLVCAM_FPS=60 \
        timeout 60 "$probe" "$out/standin" 12 "$dir.probe.txt" >/dev/null 2>"$dir.probe.err"
    status=$?
    ! grep -q 'Sanitizer' "$dir.probe.err" || fail "$name: a sanitizer spoke: $(grep Sanitizer "$dir.probe.err")"
    [ "$status" -eq 1 ] || fail "$name: the viewer's probe ended with $status, expected 1 (no camera)"
    grep -qE "no camera connected|the camera went away" "$dir.probe.err" ||
        fail "$name: the camera neither read as not connected nor went away"
    local said
    said="$(grep -c 'ZOLVCAM_PLAYBACK' "$dir.probe.err")"
    [ "$said" -eq 1 ] || fail "$name: the stand-in said $said lines about it"
    for want in "$@"; do
        grep -qF -- "$want" "$dir.check.err" || fail "$name: zolvrec's line lacks '$want': $(cat "$dir.check.err")"
        grep -qF -- "$want" "$dir.probe.err" || fail "$name: the stand-in's line lacks '$want': $(cat "$dir.probe.err")"
    done
    echo "$name: $(cat "$dir.check.err")"
}
spoil() { # NAME: a copy of the good recording
    cp -r "$out/good" "$out/$1"
}

spoil truncated-png
size=$(stat -c %s "$out/truncated-png/depth/000003.png")
truncate -s $((size / 2)) "$out/truncated-png/depth/000003.png"
case_check truncated-png "depth/000003.png, frame 3" "corrupt PNG"

spoil corrupt-png
printf '\x55\xaa\x55\xaa' | dd of="$out/corrupt-png/images/000002.png" bs=1 seek=200 conv=notrunc 2>/dev/null
case_check corrupt-png "images/000002.png, frame 2" "corrupt PNG"

spoil wrong-size
png "$out/wrong-size/depth/000004.png" 100 80 16
case_check wrong-size "depth/000004.png, frame 4" "100 x 80"

spoil absurd-dimensions
png "$out/absurd-dimensions/depth/000001.png" 4 4 16 2000000 2000000
case_check absurd-dimensions "depth/000001.png, frame 1" "exceeds"

spoil bad-json
sed -i '0,/"frame":5,/s/"frame":5,/"frame":5,,/' "$out/bad-json/frames.jsonl"
case_check bad-json "frames.jsonl, line" "after frame 4" "not valid JSON"

spoil future-version
sed -i 's/"version": 1,/"version": 99,/' "$out/future-version/session.json"
case_check future-version "session.json" "version 99"

spoil truncated-session
truncate -s 100 "$out/truncated-session/session.json"
case_check truncated-session "session.json" "not valid JSON"

spoil no-frames
grep -v '"frame"' "$out/good/frames.jsonl" >"$out/no-frames/frames.jsonl"
case_check no-frames "frames.jsonl" "no frame"

spoil missing-image
rm "$out/missing-image/depth/000006.png"
case_check missing-image "depth/000006.png, frame 6" "cannot open"

mkdir -p "$out/empty"
case_check empty "empty: no recording" "no PNG images"

# FIFOs where a file should be, and links to them: refused at once as not a regular file.
for spoilt in session.json frames.jsonl depth/000002.png; do
    name="fifo-${spoilt//[\/.]/-}"
    spoil "$name"
    rm "$out/$name/$spoilt"
    mkfifo "$out/$name/$spoilt"
    case_check "$name" "$spoilt" "not a regular file"
done
spoil fifo-link
mkfifo "$out/fifo-link.fifo"
ln -sf "$out/fifo-link.fifo" "$out/fifo-link/images/000004.png"
case_check fifo-link "images/000004.png, frame 4" "not a regular file"
spoil dangling-session
ln -sf "$out/no-such-file" "$out/dangling-session/session.json"
case_check dangling-session "session.json" "a link to a missing file"

# Folders of plain depth images.
mkdir -p "$out/depth-eight-bit" "$out/depth-sizes" "$out/depth-truncated" "$out/depth-absurd"
png "$out/depth-eight-bit/0.png" 64 48 8
case_check depth-eight-bit "depth-eight-bit/0.png, frame 0" "8-bit grey"
png "$out/depth-sizes/0.png" 64 48 16
png "$out/depth-sizes/1.png" 64 40 16
case_check depth-sizes "depth-sizes/1.png, frame 1" "64 x 40"
png "$out/depth-truncated/0.png" 64 48 16
png "$out/depth-truncated/1.png" 64 48 16
truncate -s 40 "$out/depth-truncated/1.png"
case_check depth-truncated "depth-truncated/1.png, frame 1" "corrupt PNG"
png "$out/depth-absurd/7.png" 4 4 16 100000 3
case_check depth-absurd "depth-absurd/7.png, frame 0" "exceeds"

# ---- the recorder without the maker's library ----
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" ZOLVREC_DIR="$out/nomaker-rec" \
    "$probe" "$out/nomaker" 1 "$out/nomaker.txt" >/dev/null 2>"$out/nomaker.err"
[ $? -eq 1 ] || fail "no maker: the probe did not end for want of a camera"
grep -q "no camera connected" "$out/nomaker.err" || fail "no maker: a camera was reported"
grep -qF "cannot load the maker's library $out/nomaker/libzolvEYE_CAM.maker.so" "$out/nomaker.err" ||
    fail "no maker: the recorder did not name the file it tried: $(cat "$out/nomaker.err")"
[ ! -e "$out/nomaker-rec" ] || fail "no maker: something was recorded"
echo "no maker: $(grep 'zolvEYE_CAM (recorder)' "$out/nomaker.err")"

# ---- a folder that cannot be made, and one that goes away mid-session ----
touch "$out/a-file"
ZOLVCAM_FPS=30 ZOLVREC_DIR="$out/a-file/rec" "$probe" "$out/recorder" 10 "$out/unwritable.txt" \
    2>"$out/unwritable.err" || fail "unwritable folder: the camera stopped working"
[ "$(grep -c 'zolvEYE_CAM (recorder)' "$out/unwritable.err")" -eq 1 ] || fail "unwritable folder: not one line"
[ "$(wc -l <"$out/unwritable.txt")" -eq 10 ] || fail "unwritable folder: frames were lost"
echo "unwritable: $(grep 'zolvEYE_CAM (recorder)' "$out/unwritable.err")"

ZOLVCAM_FPS=30 ZOLVREC_DIR="$out/vanishing" "$probe" "$out/recorder" 60 "$out/vanishing.txt" \
    2>"$out/vanishing.err" &
pid=$!
for _ in $(seq 100); do
    [ "$(wc -l 2>/dev/null <"$out/vanishing/frames.jsonl" || echo 0)" -ge 10 ] && break
    sleep 0.1
done
rm -rf "$out/vanishing"
wait "$pid" || fail "vanishing folder: the camera stopped working"
[ "$(grep -c 'recording stopped' "$out/vanishing.err")" -eq 1 ] ||
    fail "vanishing folder: not one line: $(cat "$out/vanishing.err")"
[ "$(wc -l <"$out/vanishing.txt")" -eq 60 ] || fail "vanishing folder: frames were lost"
echo "vanishing: $(grep 'recording stopped' "$out/vanishing.err")"

# ---- a maker's library that answers nonsense ----
mkdir -p "$out/hostile"
cp "$recorder" "$out/hostile/libzolvEYE_CAM.so"
cp "$hostile" "$out/hostile/libzolvEYE_CAM.maker.so"
HOSTILECAM_RATE=200 ZOLVREC_DIR="$out/hostile-rec" "$probe" "$out/hostile" 100 "$out/hostile.txt" \
    2>"$out/hostile.err" || fail "hostile library: the viewer's probe failed: $(tail -n 3 "$out/hostile.err")"
[ "$(wc -l <"$out/hostile.txt")" -eq 100 ] || fail "hostile library: frames were lost"
"$zolvrec" check "$out/hostile-rec" || fail "hostile library: the recording does not check"

[ "$failures" -eq 0 ] && echo "bad input: all checks passed"
[ "$failures" -eq 0 ]
