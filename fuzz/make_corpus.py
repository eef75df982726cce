#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz harnesses (layouts in fuzz/FrameInput.h) into
fuzz/corpus/<harness>/, one named file per seed.

Each seed is one meaningful case: the usual stream, the raw views, a click in the segmentation
view, non-finite tracking values, wild boxes, impossible sizes, claims the buffers cannot back.
Most use small images so that mutating them stays cheap; each harness also has the full-size
frame the camera really sends.

    fuzz/make_corpus.py                    every seed, as written here
    fuzz/make_corpus.py --merge build/fuzz only the seeds that add coverage, as libFuzzer's
                                           -merge=1 picks them with the harnesses built there
                                           (scripts/fuzz.sh 0 builds them); this is what the
                                           repository keeps
"""
import argparse
import hashlib
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile

INT_MIN, INT_MAX = -(2**31), 2**31 - 1
NAN, INF = math.nan, math.inf
PIXEL_AREA = 1280 * 720 * 3


def rect(l=0, t=0, r=0, b=0):
    return struct.pack("<4i", l, t, r, b)


def record(valid=(0, 0), peak=((0, 0, 0), (0, 0, 0)), center=((0, 0, 0), (0, 0, 0)),
           box=(rect(), rect()), area=(rect(), rect())):
    out = b"\0" * 4 + box[0] + box[1]
    out += struct.pack("<6f", *peak[0], *peak[1]) + b"\0" * 24
    out += struct.pack("<6f", *center[0], *center[1]) + b"\0" * 32
    out += struct.pack("<2i", *valid) + area[0] + area[1] + b"\0" * 8
    assert len(out) == 188
    return out


def words(*values):
    return struct.pack(f"<{len(values)}H", *values)


def u32(v):
    return v & 0xFFFFFFFF


HAND = record(valid=(1, 0), peak=((160, 120, 800), (0, 0, 0)),
              center=((170, 130, 850), (0, 0, 0)),
              box=(rect(150, 110, 190, 150), rect()), area=(rect(140, 100, 200, 170), rect()))
TWO_HANDS = record(valid=(1, 1), peak=((80, 100, 700), (240, 110, 900)),
                   center=((90, 120, 750), (230, 125, 950)),
                   box=(rect(60, 80, 110, 140), rect(210, 90, 260, 150)),
                   area=(rect(50, 70, 120, 160), rect(200, 80, 270, 170)))
NONFINITE = record(valid=(1, 1), peak=((0, NAN, INF), (-INF, 1e30, 0)),
                   center=((NAN, -1, -INF), (INF, NAN, 3e38)))
NONFINITE_REFETCH = record(valid=(1, 0), peak=((NAN, NAN, NAN), (0, 0, 0)),
                           center=((INF, -INF, NAN), (0, 0, 0)))
WILD = record(valid=(1, 1), box=(rect(-5, -5, 400, 300), rect(0, 0, 0, INT_MAX)),
              area=(rect(INT_MIN, 0, 0, INT_MAX), rect(319, 239, 320, 240)),
              peak=((-1e9, 5e9, 1), (319, 239, 0)), center=((1e9, -5e9, 2), (320, 240, 0)))
SCENE = words(800, 800, 1200, 0, 1500, 9000, 3500, 650)

# ---- colorize_fuzz ----------------------------------------------------------------------------
C_RAW, C_SEGMENT, C_RGB, C_PICK, C_SMALL, C_TABLE = (1 << i for i in range(6))


def colorize(flags, select=(0, 0), depth_range=2000, segment_depth=0, zd_type=0,
             source=(32, 24), small=(16, 12), centre_z=850.0, table=(32, 32, 64), samples=SCENE):
    out = struct.pack("<B5i", flags, select[0], select[1], depth_range, segment_depth, zd_type)
    out += struct.pack("<4i", *source, *small)
    out += struct.pack("<f3I", centre_z, *(u32(v) for v in table))
    return out + samples


COLORIZE = {
    "usual-vga": colorize(C_SMALL | C_RGB, source=(640, 480), small=(320, 240)),
    "blocks-of-two": colorize(C_SMALL, source=(130, 40), small=(65, 20)),
    "one-per-sample": colorize(C_SMALL, source=(21, 10), small=(21, 10)),
    "blocks-of-three": colorize(C_SMALL, source=(31, 15), small=(10, 5)),
    "segmentation-pick": colorize(C_SEGMENT | C_PICK | C_SMALL, select=(10, 20), source=(80, 60),
                                  small=(40, 30)),
    "segmentation-far-pick": colorize(C_SEGMENT | C_PICK | C_SMALL, select=(79, 59),
                                      segment_depth=9000, source=(80, 60), small=(40, 30)),
    "raw16-colour": colorize(C_RAW | C_RGB | C_SMALL, source=(64, 48),
                             samples=words(0x3000, 0x8000, 0x0040, 0xFFFF, 0x00C0, 0x4000)),
    "raw16-grey": colorize(C_RAW | C_SMALL, depth_range=6000, source=(64, 48),
                           samples=words(0x1000, 0x2000, 0x0070)),
    "raw8-table256": colorize(C_RAW | C_RGB | C_SMALL, zd_type=256, source=(40, 30),
                              table=(200, 204, 20), samples=bytes(range(256))),
    "raw8-keeps-pixels": colorize(C_RAW | C_RGB | C_SMALL, zd_type=100, source=(40, 30),
                                  table=(300, 300, 25), samples=bytes(range(0, 256, 3))),
    "raw8-grey": colorize(C_RAW | C_SMALL, zd_type=7, source=(40, 30), samples=bytes(range(256))),
    "raw8-nonfinite-centre": colorize(C_RAW | C_RGB | C_SMALL, zd_type=256, centre_z=NAN,
                                      source=(40, 30), table=(INT_MIN, INT_MAX, 7),
                                      samples=bytes(range(256))),
    "table-from-samples": colorize(C_RAW | C_RGB | C_SMALL | C_TABLE, zd_type=256,
                                   source=(40, 30),
                                   samples=struct.pack("<8i", -5, 0, 1, 7999, 8000, 16383,
                                                       INT_MAX, INT_MIN)),
    "claim-past-backing": colorize(C_SMALL, source=(2000, 1000), small=(2000, 1000)),
    "huge-sizes": colorize(C_SEGMENT | C_PICK | C_SMALL, select=(639, 479),
                           source=(INT_MAX, INT_MAX), small=(1, INT_MAX), zd_type=INT_MIN),
    "negative-sizes": colorize(C_RAW | C_SMALL, source=(-640, INT_MIN), small=(-320, 0),
                               zd_type=-1),
    "no-small-image": colorize(C_SEGMENT | C_PICK, select=(100, 100)),
}

# ---- stretch_fuzz -----------------------------------------------------------------------------
S_DISPLAY, S_NULL, S_TIGHT = 1, 2, 4


def stretch(mode, size, view, bits=24, readable=0, delta=0):
    return struct.pack("<BH2iIb4i", mode, bits, *size, u32(readable), delta, *view)


VIEW = (27, 32, 667, 512)  # where the dialog puts the view, mostly off the small image
STRETCH = {
    "display-vga": stretch(S_DISPLAY, (640, 480), VIEW),
    "display-qvga": stretch(S_DISPLAY, (320, 240), VIEW),
    "display-not-24-bits": stretch(S_DISPLAY, (640, 480), VIEW, bits=16),
    "display-huge": stretch(S_DISPLAY, (INT_MAX, 2), (0, 0, 293, 67)),
    "exact-vga-shrunk": stretch(S_TIGHT, (640, 480), (0, 0, 293, 67)),
    "exact-vga-mirrored": stretch(S_TIGHT, (640, 480), (-300, -400, 340, 80)),
    "exact-pairs": stretch(S_TIGHT, (160, 40), (0, 0, 320, 80)),
    "one-byte-short": stretch(S_TIGHT, (200, 50), (0, 0, 200, 50), delta=-1),
    "one-byte-over": stretch(S_TIGHT, (200, 50), (5, 3, 205, 53), delta=1),
    "one-pixel": stretch(S_TIGHT, (1, 1), (0, 0, 293, 67)),
    "few-into-many": stretch(0, (3, 2), (-1000, -1000, 1293, 1067), readable=18),
    "no-data": stretch(S_NULL, (640, 480), VIEW, readable=PIXEL_AREA),
    "negative-sizes": stretch(0, (-640, INT_MIN), VIEW, readable=PIXEL_AREA),
    "inverted-view": stretch(S_TIGHT, (64, 48), (200, 60, 10, 5)),
    "wild-view": stretch(S_TIGHT, (64, 48), (INT_MIN, INT_MIN, INT_MAX, INT_MAX)),
}

# ---- overlay_fuzz -----------------------------------------------------------------------------
O_OBJECT, O_TRACE, O_NEAR, O_NO_NEAR, O_NO_PEAK, O_NO_OBJECT = (1 << i for i in range(6))


def overlay(flags, select=(0, 0), head=1, tail=0, object_count=0, objects=(rect(), rect()),
            records=(record(), record()), trail=()):
    out = struct.pack("<B2i2Ii", flags, *select, head, tail, object_count)
    out += objects[0] + objects[1] + records[0] + records[1]
    for x, y in trail:
        out += struct.pack("<2i", x, y)
    return out


TRAIL = [(100 + 20 * i, 200 + 7 * i) for i in range(20)]
OVERLAY = {
    "one-hand": overlay(O_OBJECT | O_TRACE, head=5, tail=0, object_count=1,
                        objects=(rect(140, 100, 200, 170), rect()), records=(HAND, HAND),
                        trail=TRAIL[:5]),
    "two-hands-full-trail": overlay(O_OBJECT | O_TRACE, head=3, tail=4, object_count=2,
                                    objects=(rect(50, 70, 120, 160), rect(200, 80, 270, 170)),
                                    records=(TWO_HANDS, TWO_HANDS), trail=TRAIL),
    "near-refetch": overlay(O_NEAR | O_TRACE, select=(7, 9),
                            records=(record(valid=(1, 0), center=((5, -3, 10), (0, 0, 0))), HAND)),
    "near-nonfinite": overlay(O_NEAR | O_OBJECT | O_TRACE, records=(NONFINITE, NONFINITE_REFETCH)),
    "wild-boxes": overlay(O_OBJECT | O_TRACE, object_count=1000,
                          objects=(rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX),
                                   rect(INT_MAX, INT_MAX, INT_MIN, INT_MIN)),
                          records=(WILD, record())),
    "wild-trail": overlay(O_TRACE, head=19, tail=0,
                          trail=[(INT_MIN, INT_MAX), (INT_MAX, INT_MIN), (3, 3), (637, 477),
                                 (-2, 5), (638, 478)] * 3 + [(0, 0), (1, 1)]),
    "entries-absent": overlay(O_NEAR | O_OBJECT | O_NO_NEAR | O_NO_PEAK | O_NO_OBJECT,
                              object_count=2, records=(HAND, HAND)),
}

# ---- frame_fuzz -------------------------------------------------------------------------------
RAW, SEGMENT, OBJECT, TRACE, RGB, PICK, SMALL, NEAR = (1 << i for i in range(8))


def frame(flags, frames=1, counted=0, last_clock=0, now=0, clock_step=33, select=(0, 0),
          depth_range=2000, segment_depth=0, zd_type=0, head=1, tail=0, header=(640, 480, 16),
          small=(320, 240), count=1, object_count=0, objects=(rect(), rect()),
          records=(record(), record()), table=(32, 32, 64), samples=b""):
    repeat = 0 if frames == 1 else 0xFB + frames
    out = struct.pack("<BBB3i", flags, repeat, counted, last_clock, now, clock_step)
    out += struct.pack("<5i2I", select[0], select[1], depth_range, segment_depth, zd_type,
                       head, tail)
    out += struct.pack("<iiH", *header)
    out += struct.pack("<4i", small[0], small[1], count, object_count)
    out += objects[0] + objects[1] + records[0] + records[1]
    out += struct.pack("<3I", *(u32(v) for v in table))
    return out + samples


FRAME = {
    "usual-vga": frame(OBJECT | TRACE | SMALL | RGB, count=1, object_count=1,
                       objects=(rect(140, 100, 200, 170), rect()), records=(HAND, HAND),
                       samples=SCENE),
    "two-hands-trail": frame(OBJECT | TRACE | SMALL, frames=4, count=2, object_count=2,
                             objects=(rect(50, 70, 120, 160), rect(200, 80, 270, 170)),
                             records=(TWO_HANDS, TWO_HANDS), samples=SCENE),
    "rate-update": frame(SMALL, counted=9, last_clock=1000, now=1330, samples=SCENE),
    "rate-clock-wraps": frame(SMALL, counted=9, last_clock=INT_MAX - 100, now=INT_MIN + 200,
                              samples=SCENE),
    "raw-vga-colour": frame(RAW | RGB | SMALL | TRACE,
                            samples=words(0x3000, 0x8000, 0x0040, 0xFFFF)),
    "raw-vga-grey": frame(RAW | SMALL, depth_range=6000, samples=words(0x1000, 0x2000, 0x0070)),
    "raw-qvga-bytes": frame(RAW | RGB | SMALL, header=(320, 240, 8), zd_type=256,
                            table=(200, 204, 20), records=(HAND, HAND), samples=bytes(range(256))),
    "raw-qvga-short-table": frame(RAW | RGB | SMALL, header=(320, 240, 8), zd_type=100,
                                  table=(300, 300, 25), samples=bytes(range(0, 256, 3))),
    "segmentation-pick": frame(SEGMENT | PICK | SMALL | OBJECT | TRACE, frames=2, select=(10, 20),
                               records=(HAND, HAND), samples=SCENE),
    "near-nonfinite": frame(NEAR | SMALL | OBJECT | TRACE, count=1,
                            records=(NONFINITE, NONFINITE_REFETCH), samples=SCENE),
    "wild-boxes": frame(OBJECT | TRACE | SMALL, count=1000, object_count=1000,
                        objects=(rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX),
                                 rect(INT_MAX, INT_MAX, INT_MIN, INT_MIN)),
                        records=(WILD, record()), samples=SCENE),
    "huge-sizes": frame(SEGMENT | PICK | SMALL, select=(639, 479), header=(INT_MAX, INT_MAX, 7),
                        small=(1, INT_MAX), zd_type=INT_MIN, table=(INT_MIN, INT_MAX, 7),
                        samples=SCENE),
    "negative-sizes": frame(RAW | SMALL, header=(-640, INT_MIN, 24), small=(-320, 0),
                            zd_type=-1, samples=SCENE),
    "no-small-image": frame(SEGMENT | PICK | OBJECT, select=(100, 100), records=(HAND, HAND)),
}

HARNESSES = {
    "colorize_fuzz": ("colorize", COLORIZE),
    "stretch_fuzz": ("stretch", STRETCH),
    "overlay_fuzz": ("overlay", OVERLAY),
    "frame_fuzz": ("frame", FRAME),
}


def write_seeds(directory, seeds):
    if os.path.isdir(directory):
        shutil.rmtree(directory)
    os.makedirs(directory)
    for name, data in seeds.items():
        with open(os.path.join(directory, name), "wb") as f:
            f.write(data)


def merged(binary, seeds):
    """The seeds libFuzzer's -merge=1 keeps, by content (it names its copies by SHA-1)."""
    by_hash = {hashlib.sha1(data).hexdigest(): name for name, data in seeds.items()}
    with tempfile.TemporaryDirectory() as tmp:
        candidates = os.path.join(tmp, "candidates")
        kept = os.path.join(tmp, "kept")
        write_seeds(candidates, seeds)
        os.makedirs(kept)
        subprocess.run([binary, "-merge=1", kept, candidates], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        names = sorted(by_hash[h] for h in os.listdir(kept))
    return {name: seeds[name] for name in names}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--merge", metavar="BUILD_DIR",
                        help="keep only the seeds -merge=1 picks, with the harnesses built there")
    args = parser.parse_args()
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    for harness, (folder, seeds) in HARNESSES.items():
        if args.merge:
            binary = os.path.join(args.merge, "bin", harness)
            if not os.access(binary, os.X_OK):
                sys.exit(f"{binary} is not built (scripts/fuzz.sh 0 builds it)")
            seeds = merged(binary, seeds)
        write_seeds(os.path.join(root, folder), seeds)
        total = len(HARNESSES[harness][1])
        print(f"{folder}: {len(seeds)} of {total} seeds")


if __name__ == "__main__":
    main()
