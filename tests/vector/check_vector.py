#!/usr/bin/python3
"""The vector files of tarvex-render read back by independent readers.

For one format (svg, pdf, gerber, dxf) this writes a set of small wheels with
tarvex-render, turns each file into pixels with a reader of its own (SVG:
rsvg-convert, PDF: pdftoppm, Gerber: gerbv's PNG export, DXF: ezdxf with the
polygons filled by Pillow) at the wheel's resolution and checks it against
the wheel as it should be, computed here from the wheel types' own rules:

- every cell edge between a filled and an open cell lies within half a pixel
  of its ideal angle j * 360 / n along the track's middle circle;
- the ink along each coded track's middle circle is its share of filled cells
  to within 0.5 % (line width 0, bias 0), and the bias adds what it should;
- the outer and hole diameters are right to a pixel, the cross-hair centred;
- absolute wheels (Gray and binary, both directions, several track counts)
  decode to their position at every position;
- the physical size (SVG width/height, PDF page, Gerber and DXF extents) is
  OD to 1 micrometre; a filled run is one path, joined across three o'clock.

Usage: check_vector.py FORMAT TARVEX_RENDER WORKDIR
"""
import math
import os
import re
import struct
import subprocess
import sys

from PIL import Image

MM_PER_IN = 25.4
FAILURES = []


def fail(msg):
    FAILURES.append(msg)
    print("FAIL: " + msg)


# ---------------------------------------------------------------- wheels
def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


def gray_tracks(n):
    return [''.join('1' if ((v ^ (v >> 1)) >> (t - 1)) & 1 else '0' for v in range(1 << n))
            for t in range(1, n + 1)]


def binary_tracks(n):
    # Track t holds bit t-1 of the position: 2^(n+1-t) cells 0101...
    return [''.join('0' if j % 2 == 0 else '1' for j in range(1 << (n + 1 - t)))
            for t in range(1, n + 1)]


class Wheel:
    """A wheel as tarvex-render is asked for it and as it must come out."""

    def __init__(self, name, args, od, idia, ppi, tracks, negative=False, line=None, bias=None):
        self.name, self.ppi = name, ppi
        self.od, self.id = f32(od), f32(idia)  # the entries' single precision
        self.tracks = tracks  # cell strings as drawn, track 1 first; None: blank
        self.negative = negative
        self.args = args + ['--od', repr(od), '--id', repr(idia), '--ppi', str(ppi)]
        self.od_text, self.id_text = od, idia
        if negative:
            self.args.append('--negative')
        if line is not None:
            self.args += ['--line', repr(line)]
        if bias is not None:
            self.args += ['--bias=' + repr(bias)]
        self.line = line
        self.bias = bias or 0.0

    @property
    def side_px(self):
        return self.od * self.ppi

    def px(self, mm):
        return mm * self.ppi / MM_PER_IN

    def track_radii_px(self, t):
        ro = self.od / 2 * self.ppi
        w = (self.od - self.id) / 2 * self.ppi / len(self.tracks)
        return ro - (t - 1) * w, ro - t * w


def absolute(kind, n, ccw, od=1.0, idia=0.3, ppi=300):
    pats = gray_tracks(n) if kind == 'GRA' else binary_tracks(n)
    if ccw:
        pats = [p[::-1] for p in pats]
    args = ['-t', kind, '-n', str(n)] + (['--ccw'] if ccw else [])
    return Wheel('%s %d tracks %s' % (kind, n, 'CCW' if ccw else 'CW'), args, od, idia, ppi, pats)


def custom(name, rows, **kw):
    args = ['-t', 'CUS', '-n', str(len(rows))]
    for r in rows:
        args += ['-r', r]
    return Wheel(name, args, kw.pop('od', 1.0), kw.pop('idia', 0.3), kw.pop('ppi', 300), list(rows),
                 **kw)


# ---------------------------------------------------------------- readers
def run(cmd):
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if p.returncode != 0:
        raise RuntimeError('%s: exit %d: %s' % (' '.join(cmd), p.returncode, p.stderr.decode()[-500:]))
    return p


def rasterise(fmt, path, wheel, png, splash=False):
    """The file as ink coverage 0..1 (1 ink), a Pillow 'L' image where 255 is ink.

    PDF is read by poppler, laid on pixels by cairo (pdftocairo), whose
    coverage is exact; poppler's own rasteriser (pdftoppm, splash=True)
    grows every edge by about 0.07 pixel, too much for the ink shares of
    narrow cells, so it only decodes the wheels."""
    ppi = wheel.ppi
    if fmt == 'svg':
        run(['rsvg-convert', '-d', str(ppi), '-p', str(ppi), '-b', 'white', '-o', png, path])
    elif fmt == 'pdf':
        tool = 'pdftoppm' if splash else 'pdftocairo'
        run([tool, '-r', str(ppi), '-gray', '-png', '-singlefile', path, png[:-4]])
    elif fmt == 'gerber':
        half = wheel.od / 2
        # gerbv's PNG is one bit deep: drawn at four times the resolution and
        # boxed down, it gives the coverage the other readers give.
        run(['gerbv', '-x', 'png', '-D', str(4 * ppi), '-B', '0', '-b', '#FFFFFF', '-f', '#000000FF',
             '--origin=%.6fx%.6f' % (-half, -half), '--window_inch=%.6fx%.6f' % (wheel.od, wheel.od),
             '-o', png, path])
    elif fmt == 'dxf':
        return rasterise_dxf(path, wheel, png)
    im = Image.open(png).convert('L').point(lambda v: 255 - v)
    if fmt == 'gerber':
        im = im.resize((im.size[0] // 4, im.size[1] // 4), Image.BOX)
    return im


def rasterise_dxf(path, wheel, png):
    """The DXF as ezdxf reads it: every closed polyline flattened to within
    half a micrometre and filled (rsvg-convert lays the fill on pixels)."""
    import ezdxf
    from ezdxf import path as ezpath
    doc = ezdxf.readfile(path)
    od = wheel.od * MM_PER_IN
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%.9fmm" height="%.9fmm" '
           'viewBox="%.9f %.9f %.9f %.9f">' % (od, od, -od / 2, -od / 2, od, od)]
    polylines = [e for e in doc.modelspace() if e.dxftype() == 'POLYLINE']
    # the negative's square first, the cells cut out of it in white
    polylines.sort(key=lambda e: e.dxf.layer != 'NEGATIVE_SQUARE')
    for e in polylines:
        if e.dxf.layer not in ('FILLED_CELLS', 'NEGATIVE_SQUARE'):
            continue
        colour = 'white' if wheel.negative and e.dxf.layer == 'FILLED_CELLS' else 'black'
        pts = ['%.7f %.7f' % (v.x, -v.y) for v in ezpath.make_path(e).flattening(0.0005)]
        out.append('<path fill="%s" d="M%sZ"/>' % (colour, 'L'.join(pts)))
    out.append('</svg>')
    svg = png + '.svg'
    with open(svg, 'w') as f:
        f.write('\n'.join(out))
    return rasterise('svg', svg, wheel, png)


# ---------------------------------------------------------------- sampling
class Raster:
    def __init__(self, im, centre):
        self.im = im
        self.w, self.h = im.size
        self.c = centre  # the wheel's centre: half its side, whatever the image's rounding
        self.px = im.load()

    def at(self, x, y):
        """Bilinear coverage at image point (x, y), pixel centres at .5."""
        x -= 0.5
        y -= 0.5
        x0, y0 = int(math.floor(x)), int(math.floor(y))
        fx, fy = x - x0, y - y0
        v = 0.0
        for dx, dy, wgt in ((0, 0, (1 - fx) * (1 - fy)), (1, 0, fx * (1 - fy)),
                            (0, 1, (1 - fx) * fy), (1, 1, fx * fy)):
            xi, yi = x0 + dx, y0 + dy
            if 0 <= xi < self.w and 0 <= yi < self.h:
                v += wgt * self.px[xi, yi]
        return v / 255.0

    def polar(self, r, a_deg):
        a = math.radians(a_deg)
        return self.at(self.c + r * math.cos(a), self.c - r * math.sin(a))


def crossing(f, lo, hi):
    """The point in [lo, hi] where f passes 0.5 (f(lo), f(hi) on either side)."""
    flo = f(lo) - 0.5
    for _ in range(40):
        mid = (lo + hi) / 2
        fm = f(mid) - 0.5
        if (fm < 0) == (flo < 0):
            lo, flo = mid, fm
        else:
            hi = mid
    return (lo + hi) / 2


# ---------------------------------------------------------------- checks
def check_cells(fmt, w, ras):
    for t, pat in enumerate(w.tracks, 1):
        if pat is None:
            continue
        ro, ri = w.track_radii_px(t)
        rm = (ro + ri) / 2
        n = len(pat)
        # ink along the middle circle
        samples = max(20000, 40 * n)
        ink = sum(ras.polar(rm, (k + 0.5) * 360.0 / samples) for k in range(samples)) / samples
        share = pat.count('1') / n
        if w.bias:
            runs = count_runs(pat)
            share = min(1.0, share + runs * 2 * math.asin(w.px(w.bias) / rm) / (2 * math.pi))
        if abs(ink - share) > 0.005:
            fail('%s %s track %d: ink %.4f along the middle circle, expected %.4f' %
                 (fmt, w.name, t, ink, share))
        if w.bias:
            continue
        # every edge between a filled and an open cell
        worst = 0.0
        for j in range(n):
            if pat[j] == pat[j - 1]:
                continue
            ideal = j * 360.0 / n
            half = 180.0 / n
            got = crossing(lambda a: ras.polar(rm, a), ideal - half, ideal + half)
            worst = max(worst, abs(got - ideal) * math.pi / 180 * rm)
        if worst > 0.5:
            fail('%s %s track %d: a cell edge lies %.3f px from its angle' % (fmt, w.name, t, worst))


def count_runs(pat):
    if '0' not in pat:
        return 0 if not pat else 1
    return sum(1 for j in range(len(pat)) if pat[j] == '1' and pat[j - 1] == '0')


def check_diameters(fmt, w, ras):
    """Outer and hole diameter across the centre, the cross-hair's position."""
    R, r = w.side_px / 2, w.px(w.id * MM_PER_IN) / 2
    if ras is None:
        return check_dxf_lines(w)
    for a in (22.5, 67.5, 112.5, 157.5):
        outer = (crossing(lambda x: ras.polar(x, a), R - 1.4, R + 1) +
                 crossing(lambda x: ras.polar(x, a + 180), R - 1.4, R + 1))
        hole = (crossing(lambda x: ras.polar(x, a), r - 1, r + 1.4) +
                crossing(lambda x: ras.polar(x, a + 180), r - 1, r + 1.4))
        if abs(outer - 2 * R) > 1 or abs(hole - 2 * r) > 1:
            fail('%s %s: diameters %.2f and %.2f px at %g degrees, expected %.2f and %.2f' %
                 (fmt, w.name, outer, hole, a, 2 * R, 2 * r))
    line = w.px(w.line) if w.line is not None else 3.0
    c = ras.c
    for off in (-r / 2, r / 2):
        # the vertical stroke crossed at height off, the horizontal one at column off
        left = crossing(lambda x: ras.at(x, c + off), c - line * 2, c)
        right = crossing(lambda x: ras.at(x, c + off), c, c + line * 2)
        top = crossing(lambda y: ras.at(c + off, y), c - line * 2, c)
        bottom = crossing(lambda y: ras.at(c + off, y), c, c + line * 2)
        for name, lo, hi in (('vertical', left, right), ('horizontal', top, bottom)):
            if abs((lo + hi) / 2 - c) > 0.5 or abs((hi - lo) - line) > 1:
                fail('%s %s: %s cross-hair stroke from %.2f to %.2f, centre %.2f' %
                     (fmt, w.name, name, lo, hi, c))


def check_dxf_lines(w):
    """DXF lines have no width: the edges are the circles themselves and the
    cross-hair two lines through the centre, checked by their numbers."""
    import ezdxf
    doc = ezdxf.readfile(w.path)
    od, idia = w.od * MM_PER_IN, w.id * MM_PER_IN
    radii = sorted(round(e.dxf.radius, 6) for e in doc.modelspace() if e.dxftype() == 'CIRCLE')
    want = sorted(round(od / 2 - k * (od - idia) / 2 / len(w.tracks), 6)
                  for k in range(len(w.tracks) + 1))
    if radii != want:
        fail('dxf %s: circles of radii %r, expected %r' % (w.name, radii, want))
    lines = [(e.dxf.start, e.dxf.end) for e in doc.modelspace() if e.dxftype() == 'LINE']
    for a, b in lines:
        mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        if abs(mid[0]) > 1e-6 or abs(mid[1]) > 1e-6 or abs(math.dist(a, b) - idia) > 1e-6:
            fail('dxf %s: cross-hair line %r to %r' % (w.name, a, b))
    if len(lines) != 2:
        fail('dxf %s: %d cross-hair lines' % (w.name, len(lines)))


def check_decode(fmt, w, ras, kind, ccw):
    n = len(w.tracks)
    positions = 1 << n
    for v in range(positions):
        a = (v + 0.5) * 360.0 / positions
        if ccw:
            a = 360.0 - a
        code = 0
        for t in range(1, n + 1):
            ro, ri = w.track_radii_px(t)
            if ras.polar((ro + ri) / 2, a) > 0.5:
                code |= 1 << (t - 1)
        value = code
        if kind == 'GRA':
            s = code >> 1
            while s:
                value ^= s
                s >>= 1
        if value != v:
            fail('%s %s: position %d reads %d' % (fmt, w.name, v, value))
            return


def check_negative(fmt, pos, neg):
    a, b = pos.im, neg.im
    diff = sum(abs(a.getpixel((x, y)) + b.getpixel((x, y)) - 255) > 128
               for x in range(0, a.size[0], 3) for y in range(0, a.size[1], 3))
    if diff:
        fail('%s: the negative is not the inverse of the normal wheel at %d samples' % (fmt, diff))


def check_size(fmt, path, w, paper=None):
    od_mm = w.od * MM_PER_IN
    data = open(path, 'rb').read()
    if fmt == 'svg':
        m = re.search(rb'<svg[^>]*width="([0-9.]+)mm" height="([0-9.]+)mm" viewBox="([-0-9. ]+)"', data)
        got = [float(m.group(1)), float(m.group(2))] + [float(x) for x in m.group(3).split()][2:]
        want = [od_mm] * 4
    elif fmt == 'pdf':
        m = re.search(rb'/MediaBox \[\s*([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+)\s*\]', data)
        box = [float(x) * MM_PER_IN / 72 for x in m.groups()]
        got = [box[2] - box[0], box[3] - box[1]]
        want = [od_mm, od_mm] if paper is None else list(paper)
    elif fmt == 'gerber':
        got = [2 * v for v in gerber_extent(data.decode())]
        want = [od_mm, od_mm]
    else:
        import ezdxf
        from ezdxf import bbox
        doc = ezdxf.readfile(path)
        if doc.header.get('$INSUNITS') != 4:
            fail('dxf %s: $INSUNITS is %r, not 4 (mm)' % (w.name, doc.header.get('$INSUNITS')))
        ext = bbox.extents(doc.modelspace())
        got = [ext.size.x, ext.size.y]
        want = [od_mm, od_mm]
        circles = {e.dxf.layer: e.dxf.radius for e in doc.modelspace() if e.dxftype() == 'CIRCLE'}
        if w.line != 0 and (abs(circles.get('WHEEL_EDGE', 0) - od_mm / 2) > 1e-6 or
                            abs(circles.get('HOLE_EDGE', 0) - w.id * MM_PER_IN / 2) > 1e-6):
            fail('dxf %s: edge circles %r' % (w.name, circles))
    for g, e in zip(got, want):
        if abs(g - e) > 0.001:
            fail('%s %s: size %.6f mm, expected %.6f mm' % (fmt, w.name, g, e))


def gerber_extent(text):
    """Half the width and height of what the Gerber file draws: every point,
    grown by the aperture's radius where a stroke passes it."""
    ap, cur, xs, ys = {}, 0.0, [0.0], [0.0]
    for m in re.finditer(r'%ADD(\d+)C,([0-9.]+)\*%', text):
        ap[m.group(1)] = float(m.group(2))
    region = False
    for line in text.splitlines():
        if line.startswith('G36'):
            region = True
        elif line.startswith('G37'):
            region = False
        m = re.match(r'D(\d{2,})\*', line)
        if m:
            cur = ap[m.group(1)] / 2
        m = re.search(r'X(-?\d+)Y(-?\d+)', line)
        if m:
            grow = 0.0 if region else cur
            x, y = int(m.group(1)) / 1e6, int(m.group(2)) / 1e6
            xs += [abs(x) + grow]
            ys += [abs(y) + grow]
    return max(xs), max(ys)


def check_paths(fmt, path, w):
    """One path per filled run, runs joined across three o'clock."""
    if fmt == 'pdf':
        return
    want = sum(count_runs(p) for p in w.tracks if p)
    data = open(path).read()
    if fmt == 'svg':
        cells = data.split('<g id="cells"', 1)[1].split('</g>', 1)[0]
        got = cells.count('<path')
        for gid in ('cells', 'outlines', 'cross-hair'):
            if 'id="%s"' % gid not in data:
                fail('svg %s: no group %s' % (w.name, gid))
        if '<title>' not in data:
            fail('svg %s: no title' % w.name)
    elif fmt == 'gerber':
        got = data.count('G36*') - (1 if w.negative else 0)
        for attr in ('%TF.FileFunction', '%TF.GenerationSoftware', '%FSLAX46Y46*%', '%MOMM*%', 'G75*'):
            if attr not in data:
                fail('gerber %s: no %s' % (w.name, attr))
    elif fmt == 'dxf':
        got = len(re.findall(r'\n0\nPOLYLINE\n8\nFILLED_CELLS\n', data))
    else:
        return
    if got != want:
        fail('%s %s: %d paths for %d filled runs' % (fmt, w.name, got, want))


# ---------------------------------------------------------------- main
def main():
    fmt, render, work = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(work, exist_ok=True)
    ext = {'svg': '.svg', 'pdf': '.pdf', 'gerber': '.gbr', 'dxf': '.dxf'}[fmt]
    counter = [0]

    def write(w, extra=()):
        counter[0] += 1
        path = os.path.join(work, 'w%d%s' % (counter[0], ext))
        run([render] + w.args + list(extra) + ['-o', path])
        return path

    def raster(w, path):
        return Raster(rasterise(fmt, path, w, path + '.png'), w.side_px / 2)

    # Cell angles and ink shares, line width 0: tracks of prime and large
    # cell counts, a run across three o'clock, a full ring, a blank-free mix.
    geo = custom('custom mix', ['1' * 37, '1100111001010' * 3, '0110' * 25 + '1',
                                ('1' * 7 + '0' * 5) * 17 + '11', '10' * 64], od=1.5, idia=0.4, ppi=300,
                 line=0.0)
    path = write(geo)
    check_cells(fmt, geo, raster(geo, path))
    check_paths(fmt, path, geo)

    # The bias: each run grows by the bias at both its radial edges.
    biased = custom('biased', ['0011' * 12, '10' * 30], od=1.5, idia=0.4, ppi=300, line=0.0,
                    bias=0.05)
    check_cells(fmt, biased, raster(biased, write(biased)))

    # Diameters, cross-hair and size with the default line and a thick one.
    for line in (None, 0.3):
        w = absolute('GRA', 4, False, od=1.2, idia=0.35, ppi=300)
        if line is not None:
            w = Wheel(w.name + ' line %g' % line, w.args + ['--line', repr(line)], w.od, w.id,
                      w.ppi, w.tracks, line=line)
        path = write(w)
        w.path = path
        check_diameters(fmt, w, None if fmt == 'dxf' else raster(w, path))
        check_size(fmt, path, w)

    # The negative: the inverse of the normal wheel, OD square.
    pos = absolute('BIN', 3, False, od=0.8, idia=0.25, ppi=250)
    neg = absolute('BIN', 3, False, od=0.8, idia=0.25, ppi=250)
    neg.negative = True
    neg.args.append('--negative')
    neg.name += ' negative'
    neg_path = write(neg)
    check_negative(fmt, raster(pos, write(pos)), raster(neg, neg_path))
    check_size(fmt, neg_path, neg)
    check_paths(fmt, neg_path, neg)

    # Absolute wheels decode at every position, both directions.
    cases = [('GRA', 2, 0.8, 0.3, 200), ('GRA', 3, 1.0, 0.3, 300), ('GRA', 5, 1.5, 0.4, 300),
             ('BIN', 2, 0.8, 0.3, 200), ('BIN', 4, 1.0, 0.3, 300), ('BIN', 7, 2.0, 0.5, 300),
             ('GRA', 8, 1.0, 0.3, 600)]
    for kind, n, od, idia, ppi in cases:
        for ccw in (False, True):
            w = absolute(kind, n, ccw, od, idia, ppi)
            path = write(w)
            check_decode(fmt, w, raster(w, path), kind, ccw)
            if fmt == 'pdf':
                im = rasterise(fmt, path, w, path + '.splash.png', splash=True)
                check_decode('pdf (pdftoppm)', w, Raster(im, w.side_px / 2), kind, ccw)

    if fmt == 'pdf':
        # Centred on A4 and Letter: the page is the paper, the wheel in its middle.
        for paper, size in (('a4', (210.0, 297.0)), ('letter', (215.9, 279.4))):
            w = absolute('GRA', 3, False, od=1.0, idia=0.3, ppi=50)
            path = write(w, ['--paper', paper])
            check_size(fmt, path, w, paper=size)
            im = rasterise(fmt, path, w, path + '.png')
            box = im.point(lambda v: 255 if v > 127 else 0).getbbox()
            cx, cy = (box[0] + box[2]) / 2, (box[1] + box[3]) / 2
            if (abs(cx - im.size[0] / 2) > 1 or abs(cy - im.size[1] / 2) > 1 or
                    abs(box[2] - box[0] - w.side_px) > 1):
                fail('pdf on %s: the wheel spans %r on a page of %r' % (paper, box, im.size))

    if FAILURES:
        print('%d failure(s)' % len(FAILURES))
        return 1
    print('%s: %d files read back, all checks passed' % (fmt, counter[0]))
    return 0


if __name__ == '__main__':
    sys.exit(main())
