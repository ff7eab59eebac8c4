"""The benchmark wheels worked out in Python, for the peer programs and the
checker: radii, centre, cell strings, filled runs and the lines that show.

Only the standard library; nothing here draws. The rules are the renderer's:
outer radius (W - 4) // 2, hole radius round(ID / OD * outer) and track width
round((outer - hole) / n), ties to even, diameters in single precision; cell
edge j of a track of c cells at j * float32(360 / c) degrees, rounded to
single precision, counter-clockwise from three o'clock; track 1 outermost.
"""
import argparse
import math
import struct


def single(x):
    """x rounded to the nearest single-precision value."""
    return struct.unpack("<f", struct.pack("<f", x))[0]


def gray_strings(n):
    """The n tracks of the reflected Gray code, track 1 (outermost) first:
    track t shows bit t - 1 of the code of each of the 2^n positions."""
    codes = [v ^ (v >> 1) for v in range(1 << n)]
    return ["".join("1" if code >> (t - 1) & 1 else "0" for code in codes)
            for t in range(1, n + 1)]


# name -> (outer diameter in, inner diameter in, cell strings)
WHEELS = {
    "gray8": (2.4, 0.5, gray_strings(8)),
    "unc4": (2.0, 0.5, ["0101"]),
}


class Wheel:
    """One benchmark wheel on a W x W image, drawn with a P-pixel pen."""

    def __init__(self, name, side, pen=3):
        od, inner, self.strings = WHEELS[name]
        self.name, self.side, self.pen = name, side, pen
        self.outer = (side - 4) // 2
        self.hole = round(self.outer * (single(inner) / single(od)))
        count = len(self.strings)
        self.track = round((self.outer - self.hole) / count)
        self.cx = self.cy = side // 2
        # (inner, outer) radius of each track, track 1 first
        self.bands = [(self.outer - (t + 1) * self.track, self.outer - t * self.track)
                      for t in range(count)]

    @staticmethod
    def edge_angles(cells):
        step = single(360.0 / cells)
        return [single(j * step) for j in range(cells + 1)]

    def runs(self, t):
        """The runs of filled cells of track t (0-based) as (start, end) in
        degrees, end > start; a run across three o'clock ends past 360, and a
        ring of filled cells only is (0, 360)."""
        s = self.strings[t]
        if "1" not in s:
            return []
        if "0" not in s:
            return [(0.0, 360.0)]
        c, angles = len(s), self.edge_angles(len(s))
        first_open = s.index("0")
        order = [(first_open + k) % c for k in range(c)]   # begins on an open cell
        out, k = [], 0
        while k < c:
            if s[order[k]] == "0":
                k += 1
                continue
            begin = order[k]
            while k < c and s[order[k]] == "1":
                k += 1
            after = order[k] if k < c else first_open
            start, end = angles[begin], (angles[after] if after != 0 else 360.0)
            out.append((start, end if end > start else end + 360.0))
        return out

    def filled(self):
        """(inner radius, outer radius, start, end) of every run of every track."""
        return [(lo, hi, a, b) for t, (lo, hi) in enumerate(self.bands)
                for a, b in self.runs(t)]

    def circles(self):
        """The radii of the circles drawn as outlines, largest first."""
        return sorted({self.outer} | {r for band in self.bands for r in band}, reverse=True)

    def point(self, r, degrees):
        a = math.radians(degrees)
        return self.cx + round(r * math.cos(a)), self.cy - round(r * math.sin(a))

    def edges(self):
        """The radial lines that show: both ends of every run (a line between
        two filled cells lies inside black and cannot be seen)."""
        out = []
        for lo, hi, a, b in self.filled():
            if b - a < 360.0:
                out += [(self.point(lo, x), self.point(hi, x)) for x in (a, b)]
        return out

    def crosshair(self):
        h, cx, cy = self.hole, self.cx, self.cy
        return [((cx, cy - h), (cx, cy + h)), ((cx - h, cy), (cx + h, cy))]


def arguments(description, more=None):
    ap = argparse.ArgumentParser(description=description)
    ap.add_argument("--wheel", default="gray8", choices=sorted(WHEELS))
    ap.add_argument("--size", type=int, default=1152, help="image side W in pixels")
    ap.add_argument("--pen", type=int, default=3, help="pen width in pixels")
    ap.add_argument("--out", required=True, help="the BMP file to write")
    if more:
        more(ap)
    return ap.parse_args()


def bmp_header(side):
    """The 62 bytes before the rows of a W x W one-bit BMP (bottom-up rows,
    palette entry 0 black, 1 white) and the row stride in bytes."""
    stride = (side + 31) // 32 * 4
    size = stride * side
    head = b"BM" + struct.pack("<IHHI", 62 + size, 0, 0, 62)
    head += struct.pack("<IiiHHIIiiII", 40, side, side, 1, 1, 0, size, 0, 0, 2, 0)
    return head + bytes([0, 0, 0, 0, 255, 255, 255, 0]), stride


# Path data for the SVG and MVG peers. Arcs go in pieces of at most ten
# degrees: both librsvg and ImageMagick turn an arc into cubic Bezier curves
# of up to 90 degrees, which at the largest radius strays by a few pixels.
ARC_PIECE = 10.0


def _xy(w, shift, r, degrees):
    a = math.radians(degrees)
    return f"{w.cx + shift + r * math.cos(a):.3f},{w.cy + shift - r * math.sin(a):.3f}"


def _arc(w, shift, r, a, b):
    pieces = max(1, math.ceil(abs(b - a) / ARC_PIECE))
    sweep = 0 if b > a else 1   # y points down: counter-clockwise is sweep 0
    return "".join(f"A{r},{r} 0 0,{sweep} {_xy(w, shift, r, a + (b - a) * k / pieces)}"
                   for k in range(1, pieces + 1))


def sector_path(w, shift, lo, hi, a, b):
    return (f"M{_xy(w, shift, hi, a)}{_arc(w, shift, hi, a, b)}"
            f"L{_xy(w, shift, lo, b)}{_arc(w, shift, lo, b, a)}Z")


def circle_path(w, shift, r):
    return f"M{_xy(w, shift, r, 0)}{_arc(w, shift, r, 0, 360)}Z"


def lines_path(lines, shift):
    return "".join(f"M{p[0] + shift},{p[1] + shift}L{q[0] + shift},{q[1] + shift}"
                   for p, q in lines)
