#include "render/uDrawWheel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <vector>

#include "render/Canvas.h"
#include "render/CpuFeatures.h"
#include "wheel/WheelGeometry.h"

namespace tarvex {
namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;

// A cell whose inner edge is shorter than the pen plus this many pixels can
// have its seed covered by its edge strokes, or be pinched into pieces.
constexpr long double kNarrowMargin = 3;

// The sine and cosine of one angle; s is NaN until they are known (no
// flag beside them: the tables of a dense wheel hold hundreds of thousands).
struct SinCos {
  long double s = std::numeric_limits<long double>::quiet_NaN(), c = 0;
  bool Known() const { return s == s; }
  void Set(double radians) { sincosl(radians, &s, &c); }
};

// RoundPixel(c * r) for a radius r, with cd the double nearest to c: from
// the double product wherever that lies clear of a tie (it differs from the
// extended one by less than 2^-36 for any radius of an image), so that the
// x87 unit is left out of the inner loops; from the extended product near
// a tie, c() computed only then.
template <class Extended>
inline int32_t RoundProductOr(double cd, int32_t r, Extended&& c) {
#if defined(__x86_64__)
  const double d = cd * r;
  const long long n = _mm_cvtsd_si64(_mm_set_sd(d));  // nearest, ties to even
  const double off = d - static_cast<double>(n);
  if (off < 0.4999999 && off > -0.4999999 && d > -1e9 && d < 1e9) return static_cast<int32_t>(n);
#else
  (void)cd;
#endif
  return RoundPixel(c() * r);
}
inline int32_t RoundProduct(double cd, long double c, int32_t r) {
  return RoundProductOr(cd, r, [c] { return c; });
}

// RoundProduct with the 32-bit conversion, which needs no range check: a
// product past its range converts to INT32_MIN, far from the product.
[[gnu::noinline, gnu::cold]] int32_t RoundExtendedProduct(const long double* c, int32_t r) {
  return RoundPixel(*c * r);
}
inline int32_t RoundSmallProduct(double cd, const long double* c, int32_t r) {
#if defined(__x86_64__)
  const double d = cd * r;
  const int32_t n = _mm_cvtsd_si32(_mm_set_sd(d));  // nearest, ties to even
  if (std::fabs(d - n) < 0.4999999) [[likely]] return n;
#else
  (void)cd;
#endif
  return RoundExtendedProduct(c, r);
}

#if defined(__x86_64__)
// The radii r .. r + 3 of a middle with double-precision sine and cosine
// (sd, cd) scanned at once: bit i of the result is set for radius r + i
// when its point needs the exact look (a product near a tie, or its row in
// y0 .. y1-1 and its block not known to be all ink from the band's bits).
// The rest, rounded clear of a tie, lie outside the rows or have all-ink
// blocks. The band's bits cover rows y0 .. y1-1 and columns 0 .. width-1.
struct RadiusScan {
  double sd, cd;
  int32_t cx, cy, y0, y1;
  const uint64_t* bits;
  int32_t words, width;
};
// Of the radii kept, those rounded clear of a tie whose block is open by
// the band's bits are also set in *open, their points in xs and ys.
__attribute__((target("avx2"), always_inline)) inline unsigned ScanFourRadii(
    const RadiusScan& a, int32_t r, unsigned* open, int32_t* xs, int32_t* ys) {
  const __m256d rr = _mm256_setr_pd(r, r + 1.0, r + 2.0, r + 3.0);
  const __m256d clear = _mm256_set1_pd(0.4999999);
  const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  const __m256d dy = _mm256_mul_pd(rr, _mm256_set1_pd(a.sd));
  const __m256d dx = _mm256_mul_pd(rr, _mm256_set1_pd(a.cd));
  const __m128i ny = _mm256_cvtpd_epi32(dy);  // nearest, ties to even
  const __m128i nx = _mm256_cvtpd_epi32(dx);
  const __m256d offY = _mm256_and_pd(_mm256_sub_pd(dy, _mm256_cvtepi32_pd(ny)), absMask);
  const __m256d offX = _mm256_and_pd(_mm256_sub_pd(dx, _mm256_cvtepi32_pd(nx)), absMask);
  const int tieY = _mm256_movemask_pd(_mm256_cmp_pd(offY, clear, _CMP_NLT_UQ));
  const int tieX = _mm256_movemask_pd(_mm256_cmp_pd(offX, clear, _CMP_NLT_UQ));
  const __m128i py = _mm_sub_epi32(_mm_set1_epi32(a.cy), ny);
  const __m128i px = _mm_add_epi32(_mm_set1_epi32(a.cx), nx);
  // In the rows: y0 <= py < y1; in the columns: 0 <= px < width.
  const __m128i inRows = _mm_and_si128(_mm_cmpgt_epi32(py, _mm_set1_epi32(a.y0 - 1)),
                                       _mm_cmpgt_epi32(_mm_set1_epi32(a.y1), py));
  const __m128i inCols = _mm_and_si128(_mm_cmpgt_epi32(px, _mm_set1_epi32(-1)),
                                       _mm_cmpgt_epi32(_mm_set1_epi32(a.width), px));
  const __m128i held = _mm_and_si128(inRows, inCols);
  const __m128i index = _mm_add_epi32(_mm_mullo_epi32(_mm_sub_epi32(py, _mm_set1_epi32(a.y0)),
                                                      _mm_set1_epi32(a.words)),
                                      _mm_srai_epi32(px, 6));
  const __m256i heldQ = _mm256_cvtepi32_epi64(held);
  const __m256i w = _mm256_mask_i32gather_epi64(_mm256_setzero_si256(),
                                                reinterpret_cast<const long long*>(a.bits), index,
                                                heldQ, 8);
  const __m256i shift = _mm256_cvtepi32_epi64(
      _mm_sub_epi32(_mm_set1_epi32(63), _mm_and_si128(px, _mm_set1_epi32(63))));
  const __m256i bit = _mm256_and_si256(_mm256_srlv_epi64(w, shift), _mm256_set1_epi64x(1));
  const int isOpen = _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(bit, _mm256_set1_epi64x(1))));
  const int rows = _mm_movemask_ps(_mm_castsi128_ps(inRows));
  const int cols = _mm_movemask_ps(_mm_castsi128_ps(inCols));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(xs), px);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(ys), py);
  *open = static_cast<unsigned>(rows & cols & isOpen & ~tieX & ~tieY) & 15u;
  return static_cast<unsigned>(tieY | (rows & (tieX | ~cols | isOpen))) & 15u;
}
// For the radii from r on that ScanFourRadii keeps, in order, four at a
// time while four are left: open(x, y) with the point of those it found
// open, need(r) for the rest; returns the first radius not scanned.
template <class Open, class Need>
__attribute__((target("avx2"))) int32_t ScanRadii(const RadiusScan& a, int32_t r, int32_t rLast,
                                                  Open&& open, Need&& need) {
  alignas(16) int32_t xs[4], ys[4];
  for (; r + 3 <= rLast; r += 4) {
    unsigned known;
    for (unsigned keep = ScanFourRadii(a, r, &known, xs, ys); keep != 0; keep &= keep - 1) {
      const int i = __builtin_ctz(keep);
      if ((known >> i) & 1) open(xs[i], ys[i]);
      else need(r + i);
    }
  }
  return r;
}

// The points of radii r0 .. r0 + 3 and on, four at a time (count rounded
// up), as RoundSmallProduct rounds them where they lie clear of a tie: the
// result's bit i set for those of the first count radii that do not.
__attribute__((target("avx2"))) uint64_t MiddlePointsAvx2(double cd, double sd, int32_t cx,
                                                          int32_t cy, int32_t r0, int32_t count,
                                                          int32_t* xs, int32_t* ys) {
  const __m256d clear = _mm256_set1_pd(0.4999999);
  const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  const __m256d vc = _mm256_set1_pd(cd), vs = _mm256_set1_pd(sd);
  const __m128i vcx = _mm_set1_epi32(cx), vcy = _mm_set1_epi32(cy);
  uint64_t ties = 0;
  for (int32_t i = 0; i < count; i += 4) {
    const double r = static_cast<double>(r0 + i);
    const __m256d rr = _mm256_setr_pd(r, r + 1.0, r + 2.0, r + 3.0);
    const __m256d dx = _mm256_mul_pd(rr, vc), dy = _mm256_mul_pd(rr, vs);
    const __m128i nx = _mm256_cvtpd_epi32(dx), ny = _mm256_cvtpd_epi32(dy);  // nearest, ties to even
    const __m256d offX = _mm256_and_pd(_mm256_sub_pd(dx, _mm256_cvtepi32_pd(nx)), absMask);
    const __m256d offY = _mm256_and_pd(_mm256_sub_pd(dy, _mm256_cvtepi32_pd(ny)), absMask);
    const int tie = _mm256_movemask_pd(_mm256_or_pd(_mm256_cmp_pd(offX, clear, _CMP_NLT_UQ),
                                                    _mm256_cmp_pd(offY, clear, _CMP_NLT_UQ)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(xs + i), _mm_add_epi32(vcx, nx));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(ys + i), _mm_sub_epi32(vcy, ny));
    ties |= static_cast<uint64_t>(tie) << i;
  }
  return count >= 64 ? ties : ties & (~uint64_t{0} >> (64 - count));
}
#endif

}  // namespace

float TDrawWheel::CellStep(int32_t n) { return tarvex::CellStep(n); }
float TDrawWheel::CellEdge(int32_t j, float step) { return tarvex::CellEdge(j, step); }

double TDrawWheel::DegToRad(double Angle) {
  return static_cast<double>(static_cast<long double>(Angle) / 360.0L * 2.0L * kPi);
}

void TDrawWheel::PolarToXY(TPolarPoint& P) const {
  const long double a = DegToRad(P.Angle);
  long double s, c;
  sincosl(a, &s, &c);
  P.X = CenterX + RoundPixel(c * P.Radius);
  P.Y = CenterY - RoundPixel(s * P.Radius);
}

namespace {

// The cosines and sines of the cell angles of one cell count, each computed
// the first time it is asked for: the tracks of one count (most tracks of
// the Gray, binary and unencoded types) share them, and each edge serves
// the two cells beside it.
class AngleTable {
 public:
  explicit AngleTable(const TrackGeometry& t) : cells_(t.Cells), step_(t.Step) {}
  int32_t Cells() const { return cells_; }
  float Angle(int64_t j) const { return CellEdge(static_cast<int32_t>(j), step_); }
  // Edge j (0 <= j <= n) at extended precision, as PolarToXY computes it
  // (not kept: the double-precision one decides nearly every pixel).
  SinCos Edge(int64_t j) const {
    SinCos e;
    e.Set(TDrawWheel::DegToRad(Angle(j)));
    return e;
  }
  // Edge j's cosine and sine from the double-precision functions (the
  // edges' strokes and the mend read them).
  struct Fast {
    double c = 0, s = std::numeric_limits<double>::quiet_NaN();
  };
  const Fast& EdgeFast(int64_t j) {
    return Known(At(edgeFast_, j), [&] { return TDrawWheel::DegToRad(Angle(j)); });
  }
  // The middle of cell j (1 <= j <= n): (A + B) / 2 in double precision.
  double MiddleRad(int64_t j) const {
    return TDrawWheel::DegToRad((static_cast<double>(Angle(j - 1)) + static_cast<double>(Angle(j))) / 2);
  }
  // That middle at extended precision.
  const SinCos& Middle(int64_t j) {
    SinCos& m = At(middle_, j);
    if (!m.Known()) m.Set(MiddleRad(j));
    return m;
  }
  // That middle's cosine and sine from the double-precision functions, as
  // the fill's seeds take them: worked out once for the tracks of this
  // cell count.
  const Fast& SeedFast(int64_t j) {
    return Known(At(seedFast_, j), [&] { return MiddleRad(j); });
  }
  // The lines are drawn: the edges' memory goes back (a dense wheel's
  // tables take megabytes beside the image), made again if the mend asks;
  // a small table is kept for the mend.
  void DropEdges() {
    constexpr size_t kKept = 4097;  // edges: 64 KB
    if (edgeFast_.size() > kKept) std::vector<Fast>().swap(edgeFast_);
  }
  // The seeds are taken: their memory goes back.
  void DropSeeds() { std::vector<Fast>().swap(seedFast_); }

 private:
  // Each table is made when first asked for: the mend's is needed only
  // for narrow tracks.
  template <class T>
  T& At(std::vector<T>& table, int64_t j) {
    if (table.empty()) table.resize(cells_ > 0 ? static_cast<size_t>(cells_) + 1 : 0);
    return table[static_cast<size_t>(j)];
  }
  // f, its cosine and sine worked out from rad() when not yet known.
  template <class Rad>
  static const Fast& Known(Fast& f, Rad rad) {
    if (f.s != f.s) {
      const double r = rad();
      f.c = std::cos(r);
      f.s = std::sin(r);
    }
    return f;
  }
  int32_t cells_;
  float step_;
  std::vector<SinCos> middle_;
  std::vector<Fast> edgeFast_, seedFast_;
};

// The tables of the cell counts of one wheel.
class AngleTables {
 public:
  AngleTable& For(const TrackGeometry& t) {
    for (AngleTable& a : tables_)
      if (a.Cells() == t.Cells) return a;
    return tables_.emplace_back(t);
  }
  void DropEdges() {
    for (AngleTable& a : tables_) a.DropEdges();
  }
  void DropSeeds() {
    for (AngleTable& a : tables_) a.DropSeeds();
  }

 private:
  std::deque<AngleTable> tables_;  // stay in place as more are added
};

// Calls f(j) for every filled cell j (1-based) of track t, in cell order.
template <class F>
void ForEachFilled(const TrackGeometry& t, F&& f) {
  const int64_t limit = t.FilledLimit();
  for (int64_t j = 1; j <= limit; ++j)
    if (t.Pattern[static_cast<size_t>(j - 1)] == '1') f(j);
}

// A filled cell of a narrow track as the mend reads it: its edges' and its
// middle's cosines and sines (in the angle table, computed before the
// helper threads read them) and the radii to look at.
struct MendCell {
  const SinCos* m;  // the middle, at extended precision
  double sm, cm;    // the middle's sine and cosine, in double precision
  double perSine;   // 1 / sm, 0 when the middle is horizontal
  double ca, sa, cb, sb;  // the start (a) and end (b) edges' cosines and sines
  int32_t innermost, outermost;
  int32_t first;        // the first radius at which a pixel can be the cell's own
  int32_t top, bottom;  // the rows of the middle points, top <= bottom
};
// fromA >= 1/2 and toB >= 1/2 at extended precision (see OpenAlongMiddle),
// for the pixels the double precision leaves in doubt.
[[gnu::noinline, gnu::cold]] bool InsideExtended(const MendCell& c, int64_t dx, int64_t dy) {
  const long double x = static_cast<long double>(dx), y = static_cast<long double>(dy);
  const long double ca = c.ca, sa = c.sa, cb = c.cb, sb = c.sb;
  return ca * y - sa * x >= 0.5L && sb * x - cb * y >= 0.5L;
}
// Whether pixel (x, y) counts as the cell's own (see OpenAlongMiddle), the
// centre at (cx, cy).
inline bool OwnPixel(const MendCell& c, int32_t cx, int32_t cy, int32_t x, int32_t y) {
  // fromA and toB in double precision lie within 2^-36 of the extended
  // ones (|dx|, |dy| < 2^16; the edges' cosines and sines are doubles):
  // clear of the bound by far more than that, the double decides.
  constexpr double kClear = 1e-9;
  const int64_t ix = int64_t{x} - cx, iy = int64_t{cy} - y;  // counter-clockwise up
  const int64_t r2 = ix * ix + iy * iy;
  if (r2 < int64_t{c.innermost} * c.innermost || r2 > int64_t{c.outermost} * c.outermost)
    return false;
  const double dx = static_cast<double>(ix), dy = static_cast<double>(iy);
  const double fa = c.ca * dy - c.sa * dx;  // > 0: past edge A
  const double tb = c.sb * dx - c.cb * dy;  // > 0: before edge B
  if (fa < 0.5 - kClear || tb < 0.5 - kClear) return false;
  if (fa >= 0.5 + kClear && tb >= 0.5 + kClear) return true;
  return InsideExtended(c, ix, iy);
}
// False when no radius can hold a pixel of the cell's own.
bool MakeMendCell(AngleTable& angles, int64_t j, int32_t innermost, int32_t outermost,
                  int32_t cy, MendCell& c);

// The blocks of a band of rows as Canvas::BlocksNotOf reads them: bit x of
// row y set when the 3 x 3 block around (x, y) holds an open pixel; and
// the rows ORed together, for cells whose middle crosses the band without
// coming near an open pixel (a solid ring of ink).
class OpenBlocks {
 public:
  // Rows y0 .. y1-1 (those outside the image too, as paper).
  void Read(const Canvas& canvas, Color ink, int32_t y0, int32_t y1) {
    y0_ = y0;
    y1_ = y1;
    words_ = canvas.BlockWords();
    width_ = 64 * words_;
    const size_t rows = y1_ > y0_ ? static_cast<size_t>(y1_ - y0_) : 0;
    bits_.resize(rows * static_cast<size_t>(words_));
    any_.assign(static_cast<size_t>(words_), 0);
    if (rows == 0) return;
    canvas.BlocksNotOf(y0_, y1_, ink, bits_.data());
    for (size_t r = 0; r < rows; ++r)
      for (int32_t k = 0; k < words_; ++k) any_[static_cast<size_t>(k)] |= bits_[r * static_cast<size_t>(words_) + static_cast<size_t>(k)];
  }
  // Whether rows y0 .. y1-1 are all read here.
  bool Covers(int32_t y0, int32_t y1) const { return y0 >= y0_ && y1 <= y1_; }
  // Whether (x, y) is read here.
  bool Holds(int32_t x, int32_t y) const { return y >= y0_ && y < y1_ && x >= 0 && x < width_; }
  // The rows read, for loops that test many pixels: row y's words start at
  // Bits() + (y - FirstRow()) * Words().
  const uint64_t* Bits() const { return bits_.data(); }
  int32_t FirstRow() const { return y0_; }
  int32_t EndRow() const { return y1_; }
  int32_t Words() const { return words_; }
  int32_t Width() const { return width_; }
  // The block around (x, y) holds an open pixel (Holds(x, y)).
  bool Open(int32_t x, int32_t y) const {
    const uint64_t w = bits_[static_cast<size_t>(y - y0_) * static_cast<size_t>(words_) + static_cast<size_t>(x >> 6)];
    return (w >> (63 - (x & 63))) & 1;
  }
  // No block around a pixel x0 .. x1 (inclusive, within 0 .. width - 1) of
  // any row read holds an open pixel.
  bool NoneIn(int32_t x0, int32_t x1) const {
    for (int32_t k = x0 >> 6; k <= (x1 >> 6); ++k) {
      uint64_t w = any_[static_cast<size_t>(k)];
      if (k == (x0 >> 6)) w &= ~uint64_t{0} >> (x0 & 63);
      if (k == (x1 >> 6)) w &= ~uint64_t{0} << (63 - (x1 & 63));
      if (w) return false;
    }
    return true;
  }

 private:
  int32_t y0_ = 0, y1_ = 0, words_ = 0, width_ = 0;
  std::vector<uint64_t> bits_, any_;
};

// One drawing of a wheel: the steps of Draw, in the order they run, on the
// renderer's fields and the wheel's geometry.
class WheelPainter {
 public:
  WheelPainter(const TDrawWheel& w, const WheelGeometry& g, Canvas& canvas, int32_t pen)
      : w_(w), g_(g), canvas_(canvas), pen_(pen) {}

  // 1. All paper.
  void PaintPaper(int32_t width, int32_t height) {
    canvas_.SetBrush(w_.PaperColor);
    canvas_.FillRect(0, 0, width, height);
  }
  // 2. The pen, ink, to the end.
  void SetInkPen() { canvas_.SetPen(pen_, w_.InkColor); }
  // 3 and 5: a circle around the centre. Neighbouring tracks share a circle,
  // drawn once for each. Between the two only ink strokes are drawn, which
  // leave the first one's outline as it was: the second paints only its
  // inside, and nothing at all when no stroke was drawn in between.
  void Circle(int32_t r) {
    if (r == lastCircle_ && !strokesSince_) return;
    const int32_t cx = w_.CenterX, cy = w_.CenterY;
    if (r == lastCircle_) canvas_.EllipseInside(cx - r, cy - r, cx + r, cy + r);
    else canvas_.Ellipse(cx - r, cy - r, cx + r, cy + r);
    lastCircle_ = r;
    strokesSince_ = false;
  }
  // 4. A coded track: its two circles and both edges of every filled cell.
  void TrackLines(const TrackGeometry& t);
  // 6. The cross-hair.
  void CrossHair() {
    const int32_t cx = w_.CenterX, cy = w_.CenterY, r = w_.HoleRad;
    canvas_.MoveTo(cx, cy - r);
    canvas_.LineTo(cx, cy + r);
    canvas_.MoveTo(cx - r, cy);
    canvas_.LineTo(cx + r, cy);
  }
  // 7. Every filled cell flooded from its middle. The fills do not depend on
  // one another's order (see FloodFillAll): first every cell from its seed,
  // then what the narrow cells still leave open.
  void FillCells();

 private:
  // Radial edge j of track t into batch_, unless it is the stroke just
  // added (the edge between two filled cells), which changes no pixel, or
  // `between` two filled cells and not needed (see TrackLines).
  void Edge(const TrackGeometry& t, AngleTable& angles, int64_t j, bool between);
  // The narrow-cell mend: the open pixels along the middles of the filled
  // cells of narrow tracks flooded.
  void MendNarrowCells();
  // Calls found(x, y) for the open pixels of one cell's middle within rows
  // y0 .. y1-1.
  // y0 .. y1-1, the blocks of those rows read into `blocks` when given.
  template <class Found>
  void OpenAlongMiddle(const MendCell& c, int32_t y0, int32_t y1, const OpenBlocks* blocks,
                       Found&& found) const;
  // The radii of the cell's middle whose point can lie in rows y0 .. y1-1:
  // false when there are none.
  bool MiddleRadii(const MendCell& c, int32_t y0, int32_t y1, int64_t& rFirst,
                   int64_t& rLast) const;
  // The mend of few radii (flooding at once), a stretch of a middle at a
  // time: the pixels of its points' blocks looked at row by row, once each,
  // from the rows read as words, instead of block by block; the pockets
  // found flooded from those words where they lie within them.
  static constexpr int32_t kStretch = 60;  // radii
  struct MendRows {
    int32_t xs[kStretch + 4], ys[kStretch + 4];  // the points (room for a last four)
    // Per row of the window: the points' columns, the open pixels, a pocket.
    uint64_t near[kStretch + 4], open[kStretch + 4], fill[kStretch + 4] = {};
  };
  bool MendStretch(const MendCell& c, int32_t r0, int32_t count, MendRows& s);
  // Cells whose inner edge is shorter than the pen plus 3 pixels can have
  // their seed covered by their edge strokes or be pinched into pieces;
  // cells narrower than the pen even at their outer edge are all ink anyway.
  bool Narrow(const TrackGeometry& t) const;
  // Neighbouring edges lie closer than the pen at the track's inner edge.
  bool DenseEdges(const TrackGeometry& t) const;

  const TDrawWheel& w_;
  const WheelGeometry& g_;
  Canvas& canvas_;
  const int32_t pen_;
  int32_t lastCircle_ = -1;  // the radius of the circle drawn last, -1 before any
  bool strokesSince_ = false;
  bool havePrev_ = false;  // the last edge stroke drawn, from prevIn_ to prevOut_
  TPolarPoint prevIn_, prevOut_;
  AngleTables angles_;
  std::vector<Canvas::Segment> batch_;  // the edges of a track, drawn at its end
};

void WheelPainter::TrackLines(const TrackGeometry& t) {
  Circle(t.OuterRadPx);
  Circle(t.InnerRadPx);
  havePrev_ = false;
  batch_.clear();
  AngleTable& angles = angles_.For(t);
  // The edge between two filled cells of a track whose cells are wide and
  // deep (the fill reaches all of each from its seed: the pen plus the
  // margin of Narrow both along the inner edge and across the track; a
  // thinner track's outlines can pinch a cell in two; a hole wider than
  // the track's inner circle covers the seeds) need not be drawn
  // where all its ink lies on the track's circles or between them: the
  // fill of the two cells as one then covers exactly the cells and that
  // ink. Edges 0 and n, where the cells meet across the start, are drawn.
  const bool merge = !Narrow(t) && !DenseEdges(t) &&
                     t.OuterRadPx - t.InnerRadPx >= std::max(pen_, 1) + kNarrowMargin &&
                     w_.HoleRad <= t.InnerRadPx;
  const int64_t limit = t.FilledLimit();
  auto between = [&](int64_t e) {  // edge e lies between two filled cells
    return merge && e >= 1 && e < limit && t.Filled(e) && t.Filled(e + 1);
  };
  ForEachFilled(t, [&](int64_t j) {
    // An edge between two filled cells was taken at the first of them:
    // left out, or drawn and so the stroke just added again.
    if (!between(j - 1)) Edge(t, angles, j - 1, false);
    Edge(t, angles, j, between(j));
  });
  // Where neighbouring edges lie closer than the pen, their strokes overlap
  // in every row they share, and where the strokes make many rows of line
  // work the rows are shared among the helper threads: drawn together,
  // each row's overlapping ink as one span. A few short strokes are drawn
  // one by one, their line work collected for the cache.
  constexpr int64_t kManyRows = int64_t{1} << 21;
  const int64_t rows = static_cast<int64_t>(batch_.size()) * (t.OuterRadPx - t.InnerRadPx);
  if (DenseEdges(t) || rows >= kManyRows) {
    canvas_.StrokeAll(batch_);
  } else {
    for (const Canvas::Segment& e : batch_) {
      canvas_.MoveTo(e.ax, e.ay);
      canvas_.LineTo(e.bx, e.by);
    }
  }
}

bool WheelPainter::DenseEdges(const TrackGeometry& t) const {
  const long double pen = std::max(pen_, 1);
  return 2 * kPi * std::max(std::max(t.InnerRadPx, w_.HoleRad), 0) / t.Cells < pen;
}

void WheelPainter::Edge(const TrackGeometry& t, AngleTable& angles, int64_t j, bool between) {
  // Both ends share the angle: one cosine and sine for the two, as
  // PolarToXY would compute them, at extended precision only where the
  // double-precision ones leave a product near a tie.
  const AngleTable::Fast& d = angles.EdgeFast(j);
  SinCos e;
  auto extended = [&]() -> const SinCos& {
    if (!e.Known()) e = angles.Edge(j);
    return e;
  };
  const double c = d.c, s = d.s;
  auto cosine = [&] { return extended().c; };
  auto sine = [&] { return extended().s; };
  TPolarPoint a, b;
  a.X = w_.CenterX + RoundProductOr(c, t.InnerRadPx, cosine);
  a.Y = w_.CenterY - RoundProductOr(s, t.InnerRadPx, sine);
  b.X = w_.CenterX + RoundProductOr(c, t.OuterRadPx, cosine);
  b.Y = w_.CenterY - RoundProductOr(s, t.OuterRadPx, sine);
  if (havePrev_ && a.X == prevIn_.X && a.Y == prevIn_.Y && b.X == prevOut_.X && b.Y == prevOut_.Y)
    return;
  if (between && Canvas::StrokeWithinRing({a.X, a.Y, b.X, b.Y}, pen_, w_.CenterX, w_.CenterY,
                                          t.InnerRadPx, t.OuterRadPx))
    return;
  batch_.push_back({a.X, a.Y, b.X, b.Y});
  strokesSince_ = true;
  prevIn_ = a;
  prevOut_ = b;
  havePrev_ = true;
}

void WheelPainter::FillCells() {
  // The lines are drawn: their angles and the memory of the line work go.
  angles_.DropEdges();
  std::vector<Canvas::Segment>().swap(batch_);
  canvas_.Trim();
  canvas_.SetBrush(w_.InkColor);
  {
    // The seeds go to the fills a few tracks at a time, in batches of at
    // least kSeedBatch (a dense wheel has hundreds of thousands): the
    // fills do not depend on one another's order, so batches give the same
    // image as one call with every seed, in far less memory.
    constexpr size_t kSeedBatch = size_t{1} << 16;
    size_t most = 0, batch = 0;  // the largest batch, the one being counted
    for (int i = 1; i <= g_.NumTracks; ++i) {
      if (g_.Tracks[i].Blank) continue;
      ForEachFilled(g_.Tracks[i], [&](int64_t) { ++batch; });
      most = std::max(most, batch);
      if (batch >= kSeedBatch) batch = 0;
    }
    std::vector<Canvas::Point> seeds;
    seeds.reserve(most);
    for (int i = 1; i <= g_.NumTracks; ++i) {
      const TrackGeometry& t = g_.Tracks[i];
      if (t.Blank) continue;
      // The seed of a cell: PolarToXY of the middle radius and angle.
      const int32_t seedRadius = (t.InnerRadPx + t.OuterRadPx) / 2;
      AngleTable& angles = angles_.For(t);
      // From the double-precision cosine and sine, at extended precision
      // only near a tie. A narrow track's mend needs its cells' middles at
      // extended precision anyway, in the table its cell count shares: the
      // doubles nearest to those serve as well (the product lies clear of
      // a tie or not the same way for either).
      const bool narrow = Narrow(t);
      ForEachFilled(t, [&](int64_t j) {
        if (narrow) {
          const SinCos& m = angles.Middle(j);
          seeds.push_back({w_.CenterX + RoundProduct(static_cast<double>(m.c), m.c, seedRadius),
                           w_.CenterY - RoundProduct(static_cast<double>(m.s), m.s, seedRadius)});
          return;
        }
        const AngleTable::Fast& d = angles.SeedFast(j);
        auto extended = [&] {
          SinCos m;
          m.Set(angles.MiddleRad(j));
          return m;
        };
        seeds.push_back({w_.CenterX + RoundProductOr(d.c, seedRadius, [&] { return extended().c; }),
                         w_.CenterY - RoundProductOr(d.s, seedRadius, [&] { return extended().s; })});
      });
      if (seeds.size() >= kSeedBatch) {
        canvas_.FloodFillAll(seeds, w_.InkColor);
        seeds.clear();
      }
    }
    angles_.DropSeeds();
    canvas_.FloodFillAll(seeds, w_.InkColor);
  }
  MendNarrowCells();
}

// The mend floods every open region that holds a pixel of a narrow cell's
// own along its middle. Which regions those are does not depend on the
// order of the fills (a fill takes exactly its own region; regions never
// join), so the cells' middles can be looked over in any order, and the
// regions found flooded at once or afterwards.
void WheelPainter::MendNarrowCells() {
  std::vector<MendCell> cells;
  int64_t work = 0;  // radii to look at
  for (int i = 1; i <= g_.NumTracks; ++i) {
    const TrackGeometry& t = g_.Tracks[i];
    if (t.Blank || !Narrow(t)) continue;
    // Radii safely inside the ring and outside the hole, clear of their
    // outlines.
    const int32_t margin = (pen_ > 0 ? pen_ : 1) / 2 + 2;
    const int32_t innermost = std::max(t.InnerRadPx, w_.HoleRad) + margin;
    const int32_t outermost = t.OuterRadPx - margin;
    if (innermost > outermost) continue;
    AngleTable& angles = angles_.For(t);
    ForEachFilled(t, [&](int64_t j) {
      MendCell c;
      if (!MakeMendCell(angles, j, innermost, outermost, w_.CenterY, c)) return;
      cells.push_back(c);
      work += outermost - c.first + 1;
    });
  }
  if (cells.empty()) return;
  const Color ink = w_.InkColor;
  if (work < (int64_t{1} << 20)) {  // little to read (a preview): here, flooding at once
    // A stretch of each middle at a time (see MendStretch); the few whose
    // points turn out not to move one way, point by point.
    if (canvas_.BrushColor() != ink) return;  // no flood would change anything
    auto fill = [&](int32_t x, int32_t y) { canvas_.FloodFill(x, y, ink); };
    MendRows rows;
    for (const MendCell& c : cells) {
      int64_t rFirst, rLast;
      if (!MiddleRadii(c, INT32_MIN, INT32_MAX, rFirst, rLast)) continue;
      for (int64_t r = rFirst; r <= rLast; r += kStretch) {
        const int32_t count = static_cast<int32_t>(std::min<int64_t>(kStretch, rLast - r + 1));
        if (!MendStretch(c, static_cast<int32_t>(r), count, rows)) {
          OpenAlongMiddle(c, INT32_MIN, INT32_MAX, nullptr, fill);
          break;
        }
      }
    }
    return;
  }
  // The outer part of a narrow cell is mostly wide enough to be one region
  // along its middle, which the bands below would find piece by piece,
  // their bits read before it is ink: it is filled first, whole, from the
  // middle point of the outermost radius where that is an open pixel of
  // the cell's own (which the bands would flood too).
  {
    const int32_t cx = w_.CenterX, cy = w_.CenterY;
    std::vector<Canvas::Point> outer;
    for (const MendCell& c : cells) {
      const int32_t px = cx + RoundSmallProduct(c.cm, &c.m->c, c.outermost);
      const int32_t py = cy - RoundSmallProduct(c.sm, &c.m->s, c.outermost);
      if (canvas_.PixelAt(px, py) != ink && OwnPixel(c, cx, cy, px, py)) outer.push_back({px, py});
    }
    canvas_.FloodFillAll(outer, ink);
  }
  // Much to read: band of rows by band, each band's cells in turn, so that
  // the rows read stay in the cache, the bands shared among the helper
  // threads. A pocket found is filled at once, so that the rest of the
  // middle finds it ink, by a fill that keeps to the rows around the band;
  // the bands of one pass lie two apart, so that no two fills or a fill and
  // a reading meet. What a fill leaves beyond its rows is filled at the end,
  // from the runs it reached there.
  if (!canvas_.BeginFills(ink)) return;
  constexpr int32_t kBandRows = 64, kReach = 24;  // rows a fill may go past its band
  static_assert(2 * kReach + 2 < kBandRows, "the rows of bands two apart must not meet");
  const int32_t bands = std::max((g_.Side + kBandRows - 1) / kBandRows, 1);
  // The scan is compute-bound: a thread for every 2^20 radii, up to the
  // processors there are; each takes the next band of its pass when done
  // with one, so that a thread that got no processor for a while holds up
  // none of the others.
  const int threads = HelperThreads::ThreadsFor(work >> 20);
  std::vector<std::vector<Canvas::Point>> spills(static_cast<size_t>(2 * threads));
  for (int32_t pass = 0; pass < 2; ++pass) {
    std::atomic<int32_t> next{0};  // the next band of the pass, counted from 0
    canvas_.Helpers().Run(threads, [&](int t) {
      // Each thread's own, apart from the others' (one cache line written
      // by two threads would pass between them on every push).
      OpenBlocks b;
      Canvas::FillStack stack;
      std::vector<Canvas::Point> spill;
      for (int32_t band; (band = pass + 2 * next.fetch_add(1, std::memory_order_relaxed)) < bands;) {
        const int32_t y0 = band * kBandRows, y1 = y0 + kBandRows;
        auto fill = [&](int32_t x, int32_t y) {
          canvas_.FloodFillRows(x, y, ink, y0 - kReach, y1 - 1 + kReach, stack, spill);
        };
        b.Read(canvas_, ink, y0, y1);
        const int32_t from = band == 0 ? INT32_MIN : y0, to = band + 1 == bands ? INT32_MAX : y1;
        for (const MendCell& c : cells)
          if (c.bottom >= from && c.top < to) OpenAlongMiddle(c, from, to, &b, fill);
      }
      spills[static_cast<size_t>(pass * threads + t)] = std::move(spill);
    });
  }
  canvas_.FloodFillShares(spills, ink);
}

bool MakeMendCell(AngleTable& angles, int64_t j, int32_t innermost, int32_t outermost,
                  int32_t cy, MendCell& c) {
  const AngleTable::Fast& a = angles.EdgeFast(j - 1);
  const AngleTable::Fast& b = angles.EdgeFast(j);
  c.m = &angles.Middle(j);
  c.sm = static_cast<double>(c.m->s);
  c.cm = static_cast<double>(c.m->c);
  c.perSine = std::fabs(c.sm) > 1e-12 ? 1 / c.sm : 0;
  c.ca = a.c;
  c.sa = a.s;
  c.cb = b.c;
  c.sb = b.s;
  c.innermost = innermost;
  c.outermost = outermost;
  // A pixel is the cell's own only when fromA + toB >= 1 (see inside), and
  // fromA + toB is the dot product of (dx, dy) with (sb - sa, ca - cb): it is
  // at most the pixel's distance from the centre times that vector's length
  // (the chord between the edges' directions). The pixels looked at for
  // radius r lie within r + 3 of the centre, so below 1 / chord - 3 none is
  // the cell's own: those radii are passed over, with a wide margin for
  // rounding.
  const long double sa = a.s, ca = a.c, sb = b.s, cb = b.c;
  const long double chord = std::sqrt((sb - sa) * (sb - sa) + (ca - cb) * (ca - cb));
  const long double below = chord > 0 ? 0.999L / chord - 3 : static_cast<long double>(INT32_MAX);
  if (below > outermost) return false;
  c.first = below > innermost ? static_cast<int32_t>(below) : innermost;
  // The middle's row moves one way with the radius.
  const int32_t y0 = cy - RoundProduct(c.sm, c.m->s, c.first);
  const int32_t y1 = cy - RoundProduct(c.sm, c.m->s, outermost);
  c.top = std::min(y0, y1);
  c.bottom = std::max(y0, y1);
  return true;
}

bool WheelPainter::Narrow(const TrackGeometry& t) const {
  const long double pen = std::max(pen_, 1);
  const long double innerPitch = 2 * kPi * std::max(std::max(t.InnerRadPx, w_.HoleRad), 0) / t.Cells;
  return innerPitch < pen + kNarrowMargin && 2 * kPi * t.OuterRadPx / t.Cells >= pen;
}

bool WheelPainter::MiddleRadii(const MendCell& c, int32_t y0, int32_t y1, int64_t& rFirst,
                               int64_t& rLast) const {
  const int32_t cy = w_.CenterY;
  // py = cy - round(sm r)
  rFirst = c.first;
  rLast = c.outermost;
  if (c.perSine != 0) {
    const double ra = (cy - static_cast<double>(y1) - 1) * c.perSine;
    const double rb = (cy - static_cast<double>(y0) + 1) * c.perSine;
    rFirst = std::max<int64_t>(rFirst, static_cast<int64_t>(std::floor(std::min(ra, rb))) - 1);
    rLast = std::min<int64_t>(rLast, static_cast<int64_t>(std::ceil(std::max(ra, rb))) + 1);
  } else if (cy < static_cast<int64_t>(y0) - 1 || cy > static_cast<int64_t>(y1) + 1) {
    return false;
  }
  return rFirst <= rLast;
}

// The mend along radii r0 .. r0 + count - 1 of the cell's middle (count
// at most kStretch): every open pixel of the cell's own in the 3 x 3 blocks
// around their points flooded, as OpenAlongMiddle and FloodFill would. A
// column moves by at most one a radius, so the blocks fit a window 64
// pixels wide with a pixel to spare on either side; its rows run from one
// before the blocks' first row to one past their last. False, with nothing
// done, when the points do not move one way (no rounding does that).
bool WheelPainter::MendStretch(const MendCell& c, int32_t r0, int32_t count, MendRows& s) {
  const int32_t cx = w_.CenterX, cy = w_.CenterY;
  int32_t* xs = s.xs;
  int32_t* ys = s.ys;
  uint64_t ties = 0;  // bit i: radius r0 + i rounded near a tie in either coordinate
#if defined(__x86_64__)
  if (HaveAvx2()) {
    ties = MiddlePointsAvx2(c.cm, c.sm, cx, cy, r0, count, xs, ys);
  } else
#endif
  {
    ties = ~uint64_t{0} >> (64 - count);
  }
  for (; ties != 0; ties &= ties - 1) {
    const int i = __builtin_ctzll(ties);
    xs[i] = cx + RoundSmallProduct(c.cm, &c.m->c, r0 + i);
    ys[i] = cy - RoundSmallProduct(c.sm, &c.m->s, r0 + i);
  }
  const int32_t yA = ys[0], yB = ys[count - 1];
  const int32_t dir = yB >= yA ? 1 : -1;
  const int32_t n = (yB - yA) * dir + 1;  // rows holding points, at most count
  if (n > count) return false;
  const int32_t base = std::min(xs[0], xs[count - 1]) - 2;
  // Row j of the window is yA + dir (j - 2): the points in 2 .. n + 1,
  // their blocks in 1 .. n + 2. Pixel base + i of a row is bit 63 - i.
  const int32_t rows = n + 4;
  uint64_t* near = s.near;
  std::fill(near, near + rows, 0);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t j = (ys[i] - yA) * dir + 2, x = xs[i] - base;
    if (static_cast<uint32_t>(j - 2) >= static_cast<uint32_t>(n) ||
        static_cast<uint32_t>(x - 2) > 59u) [[unlikely]]
      return false;
    near[j] |= uint64_t{7} << (62 - x);  // columns x - 1 .. x + 1
  }
  const Color ink = w_.InkColor;
  const int32_t y0 = yA - 2 * dir;  // row 0's
  uint64_t* open = s.open;
  canvas_.NotOfWords(y0, dir, rows, base, ink, open);
  uint64_t* f = s.fill;
  // The open region through bit `bit` of row j, flooded: from the words
  // when it keeps off the window's edges (what lies beyond is not read),
  // else by the canvas.
  auto pocket = [&](int32_t j, uint64_t bit) {
    const uint64_t run = spans::RunsThrough(open[j], bit);
    constexpr uint64_t kEnds = uint64_t{1} << 63 | 1;
    if (!(run & (open[j - 1] | open[j + 1] | kEnds))) [[likely]] {  // one run alone
      const int at = __builtin_clzll(run);
      canvas_.FillRun(y0 + dir * j, base + at, base + at + __builtin_clzll(~(run << at)), ink);
      open[j] &= ~run;
      return;
    }
    // Bit k of `due`: row k may reach more from its neighbours; of `held`:
    // row k holds some of the pocket.
    const uint64_t all = ~uint64_t{0} >> (64 - rows);
    f[j] = run;
    uint64_t held = uint64_t{1} << j, due = (uint64_t{5} << (j - 1)) & all;
    bool edge = (run & kEnds) != 0;
    while (due != 0 && !edge) {
      const int k = __builtin_ctzll(due);
      due &= due - 1;
      const uint64_t reach = ((k > 0 ? f[k - 1] : 0) | (k + 1 < rows ? f[k + 1] : 0)) & open[k] & ~f[k];
      if (!reach) continue;
      f[k] = spans::RunsThrough(open[k], f[k] | reach);
      edge = (f[k] & kEnds) != 0 || k == 0 || k == rows - 1;
      held |= uint64_t{1} << k;
      due |= (k > 0 ? uint64_t{5} << (k - 1) : uint64_t{2}) & all;
    }
    const int32_t lo = __builtin_ctzll(held), hi = 63 - __builtin_clzll(held);
    if (edge) {
      std::fill(f + lo, f + hi + 1, 0);
      canvas_.FloodFill(base + __builtin_clzll(bit), y0 + dir * j, ink);
      canvas_.NotOfWords(y0, dir, rows, base, ink, open);
      return;
    }
    for (int32_t k = lo; k <= hi; ++k) {
      for (uint64_t w = f[k]; w != 0;) {
        const int at = __builtin_clzll(w), len = __builtin_clzll(~(w << at));
        canvas_.FillRun(y0 + dir * k, base + at, base + at + len, ink);
        w &= ~uint64_t{0} >> (at + len);
      }
      open[k] &= ~f[k];
      f[k] = 0;
    }
  };
  for (int32_t j = 1; j + 1 < rows; ++j) {
    const uint64_t blocks = near[j - 1] | near[j] | near[j + 1];
    for (uint64_t look = open[j] & blocks; look != 0; look &= open[j]) {
      const int i = __builtin_clzll(look);
      const uint64_t bit = uint64_t{1} << 63 >> i;
      look &= ~bit;
      if (OwnPixel(c, cx, cy, base + i, y0 + dir * j)) pocket(j, bit);
    }
  }
  return true;
}

// The pixels still open along the cell's middle whose row lies in y0 .. y1-1,
// which the mend floods so that a filled cell never lets light through. A
// pixel counts as the cell's own only when its centre lies at least half a
// pixel inside both ideal edges: the drawn edge lies within a pixel of the
// ideal one, so such a pixel cannot belong to the neighbouring cell.
template <class Found>
void WheelPainter::OpenAlongMiddle(const MendCell& c, int32_t y0, int32_t y1,
                                   const OpenBlocks* blocks, Found&& found) const {
  const int32_t cx = w_.CenterX, cy = w_.CenterY;
  const double smd = c.sm, cmd = c.cm;
  // The radii whose middle point can lie in the band.
  int64_t rFirst, rLast;
  if (!MiddleRadii(c, y0, y1, rFirst, rLast)) return;
  // The middle's column grows with the radius (or shrinks): a band whose
  // blocks hold no open pixel in the columns the middle crosses has nothing
  // to find.
  if (blocks) {
    const int32_t xa = cx + RoundProduct(cmd, c.m->c, static_cast<int32_t>(rFirst));
    const int32_t xb = cx + RoundProduct(cmd, c.m->c, static_cast<int32_t>(rLast));
    const int32_t lo = std::min(xa, xb), hi = std::max(xa, xb);
    if (blocks->Covers(y0, y1) && blocks->Holds(lo, y0) && blocks->Holds(hi, y0) &&
        blocks->NoneIn(lo, hi))
      return;
  }
  const Color ink = w_.InkColor;
  auto inside = [&](int32_t x, int32_t y) { return OwnPixel(c, cx, cy, x, y); };
  // A pixel found is flooded at once, so the block is read again after
  // each: the rest of its region is ink by then.
  auto look = [&](int32_t px, int32_t py) __attribute__((noinline)) {
    for (unsigned block = canvas_.Block3Not(px, py, ink); block != 0;) {
      const int bit = __builtin_ctz(block);  // pixel (px + 1 - bit % 3, py - 1 + bit / 3)
      const int32_t x = px + 1 - bit % 3, y = py - 1 + bit / 3;
      block &= block - 1;
      if (inside(x, y)) {
        found(x, y);
        block &= canvas_.Block3Not(px, py, ink);
      }
    }
  };
  const uint64_t* bits = blocks ? blocks->Bits() : nullptr;
  const int32_t by0 = blocks ? blocks->FirstRow() : 0, by1 = blocks ? blocks->EndRow() : 0;
  const uint32_t bw = blocks ? static_cast<uint32_t>(blocks->Width()) : 0;
  const size_t words = blocks ? static_cast<size_t>(blocks->Words()) : 0;
  auto radius = [&](int32_t r) {
    const int32_t py = cy - RoundSmallProduct(smd, &c.m->s, r);
    if (py < y0 || py >= y1) return;
    const int32_t px = cx + RoundSmallProduct(cmd, &c.m->c, r);
    bool open;
    if (py >= by0 && py < by1 && static_cast<uint32_t>(px) < bw) [[likely]] {
      const uint64_t w = bits[static_cast<size_t>(py - by0) * words + static_cast<size_t>(px >> 6)];
      open = (w >> (63 - (px & 63))) & 1;
    } else {
      open = !canvas_.Block3Is(px, py, ink);
    }
    if (open) look(px, py);  // else all ink: the common case
  };
  int32_t r = static_cast<int32_t>(rFirst);
#if defined(__x86_64__)
  // Four radii at a time where the band's bits hold all the rows looked at;
  // a point found open is looked at from the scan's rounding, and only the
  // rest that need it (near a tie, outside the bits) one by one.
  if (bits && by0 <= y0 && y1 <= by1 && HaveAvx2()) {
    const RadiusScan scan{smd, cmd, cx, cy, y0, y1, bits + static_cast<size_t>(y0 - by0) * words,
                          static_cast<int32_t>(words), static_cast<int32_t>(bw)};
    r = ScanRadii(scan, r, static_cast<int32_t>(rLast), look, radius);
  }
#endif
  for (; r <= rLast; ++r) radius(r);
}

}  // namespace

void TDrawWheel::Draw(MonoImage& Bitmap, int32_t PenWidth) {
  const WheelGeometry g = MakeImageGeometry(def_, Bitmap.Width());
  OuterRad = g.OuterRad;
  HoleRad = g.HoleRad;
  TrackWidth = g.TrackWidth;
  CenterX = g.CenterX;
  CenterY = g.CenterY;
  InkColor = g.Negative ? Color::White : Color::Black;
  PaperColor = Inverse(InkColor);

  Canvas canvas(Bitmap);
  canvas.StartFillHelpers();  // running by the time the lines are drawn
  WheelPainter paint(*this, g, canvas, PenWidth);
  paint.PaintPaper(Bitmap.Width(), Bitmap.Height());
  paint.SetInkPen();
  paint.Circle(OuterRad);
  for (int i = 1; i <= g.NumTracks; ++i)
    if (!g.Tracks[i].Blank) paint.TrackLines(g.Tracks[i]);
  paint.Circle(HoleRad);
  paint.CrossHair();
  paint.FillCells();
}

}  // namespace tarvex
