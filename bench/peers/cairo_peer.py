#!/usr/bin/python3
"""cairo: the wheel on a one-bit (FORMAT_A1) surface with antialiasing off,
written as a one-bit BMP.

The filled runs are one path of annular sectors, filled once; the circles,
run ends and cross-hair are strokes; the hole is cleared (OPERATOR_CLEAR)
before its outline is stroked. cairo puts pixel (x, y)'s centre at
(x + 0.5, y + 0.5), so the wheel's integer points move by half a pixel.
cairo writes no BMP: its A1 rows hold the leftmost pixel in the lowest bit
(on a little-endian machine) with 1 for ink, a BMP row the leftmost pixel in
the highest bit with 0 for black, so a 256-entry table mirrors and inverts
each byte while the rows go out bottom-up.
"""
import math
import sys

import cairo
import numpy as np

from wheel import Wheel, arguments, bmp_header


def draw(w):
    surface = cairo.ImageSurface(cairo.FORMAT_A1, w.side, w.side)   # all paper
    c = cairo.Context(surface)
    c.set_antialias(cairo.ANTIALIAS_NONE)
    c.set_source_rgba(0, 0, 0, 1)
    x, y = w.cx + 0.5, w.cy + 0.5
    for lo, hi, a, b in w.filled():   # y points down: angles are negated
        c.new_sub_path()
        c.arc_negative(x, y, hi, -math.radians(a), -math.radians(b))
        c.arc(x, y, lo, -math.radians(b), -math.radians(a))
        c.close_path()
    c.fill()
    c.set_line_width(w.pen)
    for r in w.circles():
        c.new_sub_path()
        c.arc(x, y, r, 0, 2 * math.pi)
    for p, q in w.edges():
        c.move_to(p[0] + 0.5, p[1] + 0.5)
        c.line_to(q[0] + 0.5, q[1] + 0.5)
    c.stroke()
    c.set_operator(cairo.OPERATOR_CLEAR)
    c.arc(x, y, w.hole, 0, 2 * math.pi)
    c.fill()
    c.set_operator(cairo.OPERATOR_OVER)
    c.arc(x, y, w.hole, 0, 2 * math.pi)
    for p, q in w.crosshair():
        c.move_to(p[0] + 0.5, p[1] + 0.5)
        c.line_to(q[0] + 0.5, q[1] + 0.5)
    c.stroke()
    surface.flush()
    return surface


def write(surface, w, path, rows_at_once=512):
    if sys.byteorder != "little":
        raise SystemExit("cairo_peer.py: the A1 bit order is handled for little-endian only")
    pixels = np.frombuffer(surface.get_data(), np.uint8).reshape(w.side, surface.get_stride())
    head, stride = bmp_header(w.side)
    table = np.array([int(f"{v:08b}"[::-1], 2) ^ 0xFF for v in range(256)], np.uint8)
    with open(path, "wb") as f:
        f.write(head)
        for end in range(w.side, 0, -rows_at_once):
            block = pixels[max(0, end - rows_at_once):end][::-1, :stride]
            f.write(table.take(block))


def main():
    a = arguments(__doc__.splitlines()[0])
    w = Wheel(a.wheel, a.size, a.pen)
    write(draw(w), w, a.out)


if __name__ == "__main__":
    main()
