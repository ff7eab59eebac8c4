#!/usr/bin/python3
"""Checks a benchmark BMP against the wheel it should show.

  check_bmp.py FILE.bmp --wheel gray8 --size W [--pen P] [--png PREVIEW.png]

- The file: "BM", 40-byte header, W x W, one bit a pixel, no compression, a
  black and a white palette entry (either order), exactly 62 + stride * W
  bytes after the rows' offset; Pillow opens it at W x W in mode "1" or "P",
  and ImageMagick's identify reads it (when installed).
- The picture, on a grid of about 2048 x 2048 sample pixels: each sample is
  judged from the geometry alone, whatever drew it. Within P/2 - 1 pixels of
  a line that shows (the circles outside the hole, the run ends, the hole's
  circle, the cross-hair) it must be black; farther than P/2 + 1.5 pixels
  from every line it must be black inside a run of filled cells and white
  elsewhere (open cells, the hole, outside the wheel); between the two the
  rasteriser may do either.
Prints one line, PASS or FAIL with the counts; exit status 0 on PASS.
"""
import argparse
import math
import os
import shutil
import struct
import subprocess
import sys

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "peers"))
from wheel import Wheel  # noqa: E402


def read_rows(path, side):
    """Checks the headers; returns the rows (top row first), the ink bit."""
    with open(path, "rb") as f:
        head = f.read(54)
        magic, _, _, _, offset = struct.unpack_from("<2sIHHI", head, 0)
        info, w, h, planes, bits, compression = struct.unpack_from("<IiiHHI", head, 14)
        f.seek(14 + info)
        palette = f.read(8)
    problems = []
    if magic != b"BM":
        problems.append("not a BMP")
    if (w, abs(h)) != (side, side):
        problems.append(f"{w} x {h}, not {side} x {side}")
    if (planes, bits, compression) != (1, 1, 0):
        problems.append(f"{bits} bits a pixel, compression {compression}")
    colours = {palette[0:3], palette[4:7]}
    if colours != {b"\0\0\0", b"\xff\xff\xff"}:
        problems.append(f"palette {palette.hex()}")
    stride = (side + 31) // 32 * 4
    if os.path.getsize(path) != offset + stride * side:
        problems.append(f"{os.path.getsize(path)} bytes, not {offset} + {stride * side}")
    if problems:
        return None, None, "; ".join(problems)
    rows = np.memmap(path, np.uint8, "r", offset, (side, stride))
    if h > 0:
        rows = rows[::-1]          # stored bottom-up
    return rows, (0 if palette[0:3] == b"\0\0\0" else 1), ""


def expected(w, x, y):
    """1 black, 0 white, -1 either, for sample pixel centres x, y."""
    near, far = w.pen / 2 - 1.0, w.pen / 2 + 1.5
    dx, dy = x - w.cx, w.cy - y
    r = np.hypot(dx, dy)
    angle = np.degrees(np.arctan2(dy, dx)) % 360.0
    to_line = np.full(r.shape, np.inf)
    black = np.zeros(r.shape, bool)
    for radius in w.circles() + [w.hole]:
        if radius >= w.hole:       # a circle inside the hole is cleared with it
            to_line = np.minimum(to_line, np.abs(r - radius))
    for t, (lo, hi) in enumerate(w.bands):
        ring = (r >= lo) & (r <= hi)
        if not ring.any():
            continue
        cells = np.frombuffer(w.strings[t].encode(), np.uint8) == ord("1")
        a = angle[ring]
        index = np.minimum((a / (360.0 / cells.size)).astype(int), cells.size - 1)
        black[ring] = cells[index]
        ends = sorted({x % 360.0 for run in w.runs(t) if run[1] - run[0] < 360.0 for x in run})
        if ends:                   # distance to the nearest run end of the ring
            ends = np.array(ends)
            k = np.searchsorted(ends, a)
            before, after = ends[(k - 1) % ends.size], ends[k % ends.size]
            off = np.minimum((a - before) % 360.0, (after - a) % 360.0)
            across = np.where(off < 90, r[ring] * np.sin(np.radians(off)), np.inf)
            to_line[ring] = np.minimum(to_line[ring], across)
    want = black.astype(int)
    want[r > w.outer + far] = 0
    hole = r < w.hole - far
    want[hole] = 0
    to_cross = np.where(r <= w.hole, np.minimum(np.abs(dx), np.abs(dy)), np.inf)
    to_line = np.where(hole, to_cross, np.minimum(to_line, to_cross))
    want[to_line <= near] = 1
    want[(to_line > near) & (to_line <= far)] = -1
    return want


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("bmp")
    ap.add_argument("--wheel", default="gray8")
    ap.add_argument("--size", type=int, required=True)
    ap.add_argument("--pen", type=int, default=3)
    ap.add_argument("--png", help="also save the picture as a PNG to look at")
    a = ap.parse_args()
    side = a.size
    rows, ink, problem = read_rows(a.bmp, side)
    if rows is None:
        print(f"FAIL {a.bmp}: {problem}")
        return 1
    Image.MAX_IMAGE_PIXELS = None
    with Image.open(a.bmp) as im:
        if im.size != (side, side) or im.mode not in ("1", "P"):
            print(f"FAIL {a.bmp}: Pillow reads {im.size} in mode {im.mode}")
            return 1
        if a.png:
            im.save(a.png)
    if shutil.which("identify"):
        # The stock policy refuses images past 16k pixels a side.
        policy = os.path.join(os.path.dirname(os.path.abspath(__file__)), "peers", "magick")
        seen = subprocess.run(["identify", "-ping", "-format", "%wx%h", a.bmp],
                              capture_output=True, text=True,
                              env=dict(os.environ, MAGICK_CONFIGURE_PATH=policy))
        if seen.returncode != 0 or seen.stdout != f"{side}x{side}":
            print(f"FAIL {a.bmp}: identify says {seen.stdout or seen.stderr.strip()}")
            return 1
    step = max(1, math.ceil(side / 2048))
    ys = np.arange(0, side, step)
    xs = np.arange(0, side, max(1, step - 1))   # unequal steps: no pattern lines up
    pixels = np.unpackbits(np.asarray(rows[ys]), axis=1)[:, :side][:, xs] == ink
    x, y = np.meshgrid(xs.astype(float), ys.astype(float))
    want = expected(Wheel(a.wheel, side, a.pen), x, y)
    stray = int(((want == 0) & pixels).sum())
    missing = int(((want == 1) & ~pixels).sum())
    verdict = "PASS" if stray == missing == 0 else "FAIL"
    print(f"{verdict} {a.bmp}: {x.size} samples, {int((want == 0).sum())} must be white, "
          f"{int((want == 1).sum())} black; {stray} stray black, {missing} missing black")
    return 0 if verdict == "PASS" else 1


if __name__ == "__main__":
    sys.exit(main())
