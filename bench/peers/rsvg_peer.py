#!/usr/bin/python3
"""librsvg: the wheel written as SVG and rasterised by librsvg, then made
one-bit and written as BMP.

The SVG asks for shape-rendering="crispEdges" (no antialiasing) and holds a
white page, one path of the filled runs, the circle outlines, the run ends,
the white hole with its outline and the cross-hair; circles and arcs go in
ten-degree pieces (see wheel.py). --via png: rsvg-convert makes a PNG (the
only raster it writes), which Pillow reads from a pipe, thresholds without
dithering and saves as BMP. --via lib: librsvg draws in this process (through
GObject introspection) onto a cairo RGB24 surface whose memory numpy owns
(pycairo's get_data() fails past 2 GiB); numpy thresholds and packs the rows.
"""
import io
import os
import subprocess

from PIL import Image

from wheel import Wheel, arguments, bmp_header, circle_path, lines_path, sector_path

SHIFT = 0.5   # librsvg, like cairo, has pixel centres at half coordinates


def svg(w):
    s, p = w.side, w.pen
    rings = "".join(f'<path d="{circle_path(w, SHIFT, r)}"/>' for r in w.circles())
    cells = "".join(sector_path(w, SHIFT, *run) for run in w.filled())
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{s}" height="{s}" '
            f'viewBox="0 0 {s} {s}" shape-rendering="crispEdges">'
            f'<rect width="{s}" height="{s}" fill="#fff"/>'
            f'<path fill="#000" d="{cells}"/>'
            f'<g fill="none" stroke="#000" stroke-width="{p}">{rings}'
            f'<path d="{lines_path(w.edges(), SHIFT)}"/></g>'
            f'<path d="{circle_path(w, SHIFT, w.hole)}" fill="#fff" stroke="#000" stroke-width="{p}"/>'
            f'<path d="{lines_path(w.crosshair(), SHIFT)}" stroke="#000" stroke-width="{p}"/>'
            f'</svg>\n')


def through_library(text, side, path, rows_at_once=512):
    import cairo
    import gi
    import numpy as np
    gi.require_version("Rsvg", "2.0")
    from gi.repository import Rsvg
    stride = cairo.ImageSurface.format_stride_for_width(cairo.FORMAT_RGB24, side)
    pixels = np.zeros((side, stride), np.uint8)
    surface = cairo.ImageSurface.create_for_data(memoryview(pixels), cairo.FORMAT_RGB24,
                                                 side, side, stride)
    viewport = Rsvg.Rectangle()
    viewport.x, viewport.y, viewport.width, viewport.height = 0, 0, side, side
    Rsvg.Handle.new_from_data(text.encode()).render_document(cairo.Context(surface), viewport)
    surface.flush()
    head, row = bmp_header(side)
    with open(path, "wb") as f:
        f.write(head)
        for end in range(side, 0, -rows_at_once):
            green = pixels[max(0, end - rows_at_once):end][::-1, 1:4 * side:4]
            bits = np.packbits(green >= 128, axis=1)
            f.write(np.pad(bits, ((0, 0), (0, row - bits.shape[1])), constant_values=0xFF))


def main():
    a = arguments(__doc__.splitlines()[0], lambda ap: ap.add_argument(
        "--via", choices=("png", "lib"), default="png"))
    text = svg(Wheel(a.wheel, a.size, a.pen))
    if a.via == "lib":
        through_library(text, a.size, a.out)
        return
    png = subprocess.run([os.environ.get("RSVG_CONVERT", "rsvg-convert"), "-f", "png"],
                         input=text.encode(), stdout=subprocess.PIPE, check=True).stdout
    Image.MAX_IMAGE_PIXELS = None
    with Image.open(io.BytesIO(png)) as im:
        im.getchannel("G").convert("1", dither=Image.Dither.NONE).save(a.out, "BMP")


if __name__ == "__main__":
    main()
