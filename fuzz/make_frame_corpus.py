#!/usr/bin/env python3
"""Writes the seed inputs of frame_fuzz (layout in fuzz/FrameInput.h) into fuzz/corpus/frame/.

Each seed is one meaningful frame: the usual VGA stream, the raw views, a click in the
segmentation view, non-finite tracking values, wild boxes, impossible sizes and a frame without
a small image. Run from anywhere; it rewrites the directory's seeds."""
import math
import os
import struct

RAW, SEGMENT, OBJECT, TRACE, RGB, PICK, SMALL, NEAR = (1 << i for i in range(8))
INT_MIN, INT_MAX = -(2**31), 2**31 - 1
NAN, INF = math.nan, math.inf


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


def frame(flags, frames=1, select=(0, 0), depth_range=2000, segment_depth=0, zd_type=0,
          head=1, tail=0, clock_step=33, header=(640, 480, 16), small=(320, 240), count=1,
          object_count=0, objects=(rect(), rect()), records=(record(), record()),
          table=(32, 32, 64), samples=b""):
    out = struct.pack("<BB", flags, frames - 1)
    out += struct.pack("<5i", select[0], select[1], depth_range, segment_depth, zd_type)
    out += struct.pack("<2I", head, tail)
    out += struct.pack("<i", clock_step)
    out += struct.pack("<iiH", *header)
    out += struct.pack("<4i", small[0], small[1], count, object_count)
    out += objects[0] + objects[1] + records[0] + records[1]
    out += struct.pack("<3I", *(v & 0xFFFFFFFF for v in table))
    return out + samples


def words(*values):
    return struct.pack(f"<{len(values)}H", *values)


hand = record(valid=(1, 0), peak=((160, 120, 800), (0, 0, 0)),
              center=((170, 130, 850), (0, 0, 0)),
              box=(rect(150, 110, 190, 150), rect()), area=(rect(140, 100, 200, 170), rect()))
two_hands = record(valid=(1, 1), peak=((80, 100, 700), (240, 110, 900)),
                   center=((90, 120, 750), (230, 125, 950)),
                   box=(rect(60, 80, 110, 140), rect(210, 90, 260, 150)),
                   area=(rect(50, 70, 120, 160), rect(200, 80, 270, 170)))
scene = words(800, 800, 1200, 0, 1500, 9000, 3500, 650)

SEEDS = {
    "usual-vga": frame(OBJECT | TRACE | SMALL | RGB, frames=3, count=1, object_count=1,
                       objects=(rect(140, 100, 200, 170), rect()), records=(hand, hand),
                       samples=scene),
    "two-hands-trail": frame(OBJECT | TRACE | SMALL, frames=4, count=2, object_count=2,
                             objects=(rect(50, 70, 120, 160), rect(200, 80, 270, 170)),
                             records=(two_hands, two_hands), samples=scene),
    "raw-vga-colour": frame(RAW | RGB | SMALL | TRACE, samples=words(0x3000, 0x8000, 0x0040, 0xFFFF)),
    "raw-vga-grey": frame(RAW | SMALL, depth_range=6000, samples=words(0x1000, 0x2000, 0x0070)),
    "raw-qvga-bytes": frame(RAW | RGB | SMALL, header=(320, 240, 8), zd_type=256,
                            table=(200, 204, 20), records=(hand, hand),
                            samples=bytes(range(256))),
    "raw-qvga-short-table": frame(RAW | RGB | SMALL, header=(320, 240, 8), zd_type=100,
                                  table=(300, 300, 25), samples=bytes(range(0, 256, 3))),
    "segmentation-pick": frame(SEGMENT | PICK | SMALL | OBJECT | TRACE, frames=2, select=(10, 20),
                               records=(hand, hand), samples=scene),
    "near-nonfinite": frame(NEAR | SMALL | OBJECT | TRACE, frames=2, count=1,
                            records=(record(valid=(1, 1), peak=((0, NAN, INF), (-INF, 1e30, 0)),
                                            center=((NAN, -1, -INF), (INF, NAN, 3e38))),
                                     record(valid=(1, 0), peak=((NAN, NAN, NAN), (0, 0, 0)),
                                            center=((INF, -INF, NAN), (0, 0, 0)))),
                            samples=scene),
    "wild-boxes": frame(OBJECT | TRACE | SMALL, count=1000, object_count=1000,
                        objects=(rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX),
                                 rect(INT_MAX, INT_MAX, INT_MIN, INT_MIN)),
                        records=(record(valid=(1, 1),
                                        box=(rect(-5, -5, 400, 300), rect(0, 0, 0, INT_MAX)),
                                        area=(rect(INT_MIN, 0, 0, INT_MAX), rect(319, 239, 320, 240))),
                                 record()),
                        samples=scene),
    "huge-sizes": frame(SEGMENT | PICK | SMALL, select=(639, 479), header=(INT_MAX, INT_MAX, 7),
                        small=(1, INT_MAX), zd_type=INT_MIN, table=(INT_MIN, INT_MAX, 7),
                        samples=scene),
    "negative-sizes": frame(RAW | SMALL, header=(-640, INT_MIN, 24), small=(-320, 0),
                            zd_type=-1, samples=scene),
    "no-small-image": frame(SEGMENT | PICK | OBJECT, select=(100, 100), records=(hand, hand)),
}


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "frame")
    os.makedirs(out, exist_ok=True)
    for name in os.listdir(out):
        os.remove(os.path.join(out, name))
    for name, data in SEEDS.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    print(f"wrote {len(SEEDS)} seeds to {out}")


if __name__ == "__main__":
    main()
