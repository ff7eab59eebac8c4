#!/usr/bin/python3
"""Pillow: the wheel drawn with ImageDraw on a mode "1" image, saved as BMP.

--cells pie: per track, from the outside in, a black pie slice for each run of
filled cells out to the track's outer radius, then a white disc at its inner
radius that cuts the slices back to the track. --cells poly: each run as one
polygon of the annular sector (points close enough that a chord strays by at
most 0.2 px). Then the circles (ellipse outlines of the pen's width), the
run ends (wide lines), the white hole with its outline, the cross-hair.
"""
import math

from PIL import Image, ImageDraw

from wheel import Wheel, arguments

BLACK, WHITE = 0, 1


def square(w, r):
    return (w.cx - r, w.cy - r, w.cx + r, w.cy + r)   # both corners inside


def sector(w, lo, hi, a, b):
    step = 2 * math.degrees(math.acos(max(0.0, 1 - 0.2 / hi)))
    count = max(1, math.ceil((b - a) / step))
    angles = [math.radians(a + (b - a) * k / count) for k in range(count + 1)]
    rim = [(w.cx + hi * math.cos(t), w.cy - hi * math.sin(t)) for t in angles]
    back = [(w.cx + lo * math.cos(t), w.cy - lo * math.sin(t)) for t in reversed(angles)]
    return rim + back


def draw(w, cells):
    img = Image.new("1", (w.side, w.side), WHITE)
    d = ImageDraw.Draw(img)
    for t, (lo, hi) in enumerate(w.bands):
        runs = w.runs(t)
        for a, b in runs:
            if cells == "pie":   # Pillow's angles turn clockwise: negated
                d.pieslice(square(w, hi), -b, -a, fill=BLACK)
            else:
                d.polygon(sector(w, lo, hi, a, b), fill=BLACK)
        if cells == "pie" and runs:
            d.ellipse(square(w, lo), fill=WHITE)
    half = w.pen // 2
    for r in w.circles():   # Pillow's outline lies inside the box: widen by half a pen
        d.ellipse(square(w, r + half), outline=BLACK, width=w.pen)
    for p, q in w.edges():
        d.line([p, q], fill=BLACK, width=w.pen)
    d.ellipse(square(w, w.hole + half), fill=WHITE, outline=BLACK, width=w.pen)
    for p, q in w.crosshair():
        d.line([p, q], fill=BLACK, width=w.pen)
    return img


def main():
    a = arguments(__doc__.splitlines()[0], lambda ap: ap.add_argument(
        "--cells", choices=("pie", "poly"), default="pie"))
    Image.MAX_IMAGE_PIXELS = None
    draw(Wheel(a.wheel, a.size, a.pen), a.cells).save(a.out, "BMP")


if __name__ == "__main__":
    main()
