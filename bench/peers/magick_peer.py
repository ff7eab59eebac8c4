#!/usr/bin/python3
"""ImageMagick: the wheel as an MVG drawing, rasterised by convert without
antialiasing, thresholded and written as a one-bit BMP3.

One path primitive per run of filled cells (each primitive costs its bounding
box, so they stay apart), circle outlines, run ends, the white hole with its
outline, the cross-hair. The stock security policy caps images at 16k pixels
a side and refuses `-draw @file`, so the drawing goes in through the mvg:
reader and magick/policy.xml beside this file (MAGICK_CONFIGURE_PATH) lifts
the size and memory limits for the largest image.
"""
import os
import subprocess
import tempfile

from wheel import Wheel, arguments, sector_path

HERE = os.path.dirname(os.path.abspath(__file__))
SHIFT = 0.0   # ImageMagick samples pixel (x, y) at (x, y) itself


def mvg(w):
    x, y = w.cx + SHIFT, w.cy + SHIFT

    def line(p, q):
        return f"line {p[0] + SHIFT},{p[1] + SHIFT} {q[0] + SHIFT},{q[1] + SHIFT}"

    out = [f"viewbox 0 0 {w.side} {w.side}", "stroke-antialias 0", "fill black", "stroke none"]
    out += [f"path '{sector_path(w, SHIFT, *run)}'" for run in w.filled()]
    out += ["fill none", "stroke black", f"stroke-width {w.pen}"]
    out += [f"circle {x},{y} {x + r},{y}" for r in w.circles()]
    out += [line(p, q) for p, q in w.edges()]
    out += ["fill white", f"circle {x},{y} {x + w.hole},{y}", "fill none"]
    out += [line(p, q) for p, q in w.crosshair()]
    return "\n".join(out) + "\n"


def main():
    a = arguments(__doc__.splitlines()[0])
    w = Wheel(a.wheel, a.size, a.pen)
    env = dict(os.environ, MAGICK_CONFIGURE_PATH=os.path.join(HERE, "magick"))
    with tempfile.NamedTemporaryFile("w", suffix=".mvg", delete=False) as f:
        f.write(mvg(w))
    try:
        subprocess.run([os.environ.get("CONVERT", "/usr/bin/convert"), "-background", "white",
                        "+antialias", "mvg:" + f.name, "-threshold", "50%", "-type", "bilevel",
                        "BMP3:" + a.out], check=True, env=env)
    finally:
        os.unlink(f.name)


if __name__ == "__main__":
    main()
