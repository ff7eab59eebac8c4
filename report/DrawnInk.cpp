// The ink share of a track along its middle circle, as the full-size image
// has it, without drawing the image. The colour of a pixel of a track's ring
// follows from the renderer's drawing rules (render/Canvas.h, uDrawWheel.h):
// ink when an outline of one of the circles or a stroke of the track's own
// filled-cell edges covers it (strokes inside a circle drawn later are
// erased by that circle, and the hole's interior keeps only its cross-hair);
// otherwise ink when it lies between two drawn edges that bound a filled
// cell, since the flood fill reaches every such pixel. Away from the edges
// and the circles the colour is the cell's own, so only narrow windows
// around the drawn edges are sampled, at eight samples per pixel of arc.
#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "render/uDrawWheel.h"
#include "report/WheelReport.h"
#include "wheel/WheelGeometry.h"

namespace tarvex {
namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr int kSamplesPerPx = 8;

int64_t RoundPx(long double v) {
  const long double r = std::rint(v);
  if (!(r >= -2147483648.0L && r <= 2147483647.0L)) return 0;
  return static_cast<int64_t>(r);
}

struct Pt {
  int64_t x = 0, y = 0;
};

// The renderer's stroke from a to b (Canvas.h), kept small (a dense wheel
// has hundreds of thousands): a steep stroke (|dy| >= |dx|) covers the
// rows from one end to the other, in each the w pixels whose centres lie
// within half a pen across of the line, a shallow one the same in columns.
// With its ends in scan order (lo, then lo + (dx, dy)) and p - lo = (u, v),
// both tests come to M, the step along the stroke (v steep, u shallow; 0 to
// the span), and T = +-2 X with X = dy u - dx v, twice the offset across
// times the span (-w span <= T < w span). A stroke of one point covers w
// pixels of its row, from w / 2 left of it. X also tells the side of the
// line from a to b a pixel lies on.
struct Stroke {
  static constexpr uint8_t kSteep = 1, kSwapped = 2, kPoint = 4, kDrawn = 8;
  int32_t x = 0, y = 0, dx = 0, dy = 0;  // lo and the step to the other end
  uint8_t flags = 0;

  Stroke() = default;
  Stroke(Pt a, Pt b, bool drawn) {
    const bool steep = std::llabs(b.y - a.y) >= std::llabs(b.x - a.x);
    const bool swapped = steep ? a.y > b.y : a.x > b.x;
    if (swapped) std::swap(a, b);
    x = static_cast<int32_t>(a.x);
    y = static_cast<int32_t>(a.y);
    dx = static_cast<int32_t>(b.x - a.x);
    dy = static_cast<int32_t>(b.y - a.y);
    flags = static_cast<uint8_t>((steep ? kSteep : 0) | (swapped ? kSwapped : 0) |
                                 (dx == 0 && dy == 0 ? kPoint : 0) | (drawn ? kDrawn : 0));
  }
  bool Drawn() const { return flags & kDrawn; }

  // X of pixel p (see above).
  int64_t Across(Pt p) const { return int64_t{dy} * (p.x - x) - int64_t{dx} * (p.y - y); }
  // Pen w covers pixel p. & in place of &&: every term is cheap, a branch
  // on each dear.
  bool Covers(int64_t w, Pt p) const {
    const int64_t u = p.x - x, v = p.y - y;
    const bool steep = flags & kSteep;
    const int64_t span = steep ? dy : dx, m = steep ? v : u, across = 2 * Across(p);
    int64_t t = steep ? across : -across, lo = -w * span, hi = w * span;
    if (flags & kPoint) {
      t = u;
      lo = -(w / 2);
      hi = lo + w;
    }
    return (static_cast<uint64_t>(m) <= static_cast<uint64_t>(span)) & (t >= lo) & (t < hi);
  }
  // Pixel p lies counter-clockwise of the line from a to b, as the image is
  // seen: (b - a) x (p - a) > 0 with y pointing down.
  bool Ccw(Pt p) const {
    const int64_t across = Across(p);
    return (flags & kSwapped ? -across : across) > 0;
  }
};

// std::floor to an integer, for any value well inside the range of one.
inline int64_t FloorToInt(double f) {
  const int64_t t = static_cast<int64_t>(f);
  return t - (static_cast<double>(t) > f ? 1 : 0);
}

// The edge angles of one cell count in radians, as the renderer converts
// them, with their cosines and sines in double precision: shared by the
// tracks of that count, each computed the first time it is asked for.
class EdgeAngles {
 public:
  explicit EdgeAngles(const TrackGeometry& t)
      : cells_(t.Cells), step_(t.Step), at_(static_cast<size_t>(std::max(t.Cells, 0)) + 1) {}
  int32_t Cells() const { return cells_; }
  struct Angle {
    double rad = 0, c = 0, s = 0;
    bool known = false;
  };
  const Angle& At(int64_t k) {
    Angle& a = at_[static_cast<size_t>(k)];
    if (!a.known) {
      a.rad = TDrawWheel::DegToRad(CellEdge(static_cast<int32_t>(k), step_));
      a.c = std::cos(a.rad);
      a.s = std::sin(a.rad);
      a.known = true;
    }
    return a;
  }

 private:
  int32_t cells_;
  float step_;
  std::vector<Angle> at_;
};

// RoundPx(v * r) for v the extended-precision cosine (sine) of a.rad, as
// the renderer rounds the ends of an edge: from the double-precision one
// wherever the product lies clear of a tie (the two differ by far less than
// 2^-30 for any radius of an image), at extended precision near one.
int64_t RoundEnd(const EdgeAngles::Angle& a, bool sine, int32_t r) {
  const double p = (sine ? a.s : a.c) * r;
  if (std::fabs(p) < 1e9) {
#if defined(__SSE2__) && defined(__x86_64__)
    const int64_t n = _mm_cvtsd_si64(_mm_set_sd(p));  // std::nearbyint, without the call
#else
    const auto n = static_cast<int64_t>(std::nearbyint(p));
#endif
    if (std::fabs(p - static_cast<double>(n)) < 0.4999) return n;
  }
  long double s, c;
  sincosl(a.rad, &s, &c);
  return RoundPx((sine ? s : c) * r);
}

constexpr int kLanes = 4;         // windows sampled side by side
constexpr int64_t kStretch = 128;  // samples of each worked out at a time

// The rotations of kLanes windows round the middle circle: each lane's
// cosine and sine, turned by its own step's cosine and sine at every
// sample. Steps writes each sample's pixel offset from the centre, x and y
// rounded in the current rounding mode as std::lrint rounds them (x in the
// low half of the key, y in the high half), sets the bit of each sample
// whose pixel is not the one of the sample before in its lane, and moves
// every lane on.
class Rotation {
 public:
  void Set(int l, double c, double s, double cd, double sd) {
    c_[l] = c;
    s_[l] = s;
    cd_[l] = cd;
    sd_[l] = sd;
  }

  // r is a radius of an image, far below 2^30: every offset fits 32 bits.
  // n <= kStretch.
  void Steps(double r, int64_t n, uint64_t (*keys)[kLanes], uint64_t (*changes)[kStretch / 64]) {
    for (int l = 0; l < kLanes; ++l)
      for (int64_t w = 0; w < kStretch / 64; ++w) changes[l][w] = 0;
#if defined(__SSE2__)
    static_assert(kLanes == 4);
    const __m128d rv = _mm_set1_pd(r);
    __m128d c0 = _mm_loadu_pd(c_), c1 = _mm_loadu_pd(c_ + 2);
    __m128d s0 = _mm_loadu_pd(s_), s1 = _mm_loadu_pd(s_ + 2);
    const __m128d cd0 = _mm_loadu_pd(cd_), cd1 = _mm_loadu_pd(cd_ + 2);
    const __m128d sd0 = _mm_loadu_pd(sd_), sd1 = _mm_loadu_pd(sd_ + 2);
    __m128i last0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last_));
    __m128i last1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last_ + 2));
    // Per sample, a bit for each half of each lane's key that is as before.
    alignas(8) uint8_t same[kStretch];
    for (int64_t i = 0; i < n; ++i) {
      const __m128i x0 = _mm_cvtpd_epi32(_mm_mul_pd(c0, rv)), y0 = _mm_cvtpd_epi32(_mm_mul_pd(s0, rv));
      const __m128i x1 = _mm_cvtpd_epi32(_mm_mul_pd(c1, rv)), y1 = _mm_cvtpd_epi32(_mm_mul_pd(s1, rv));
      const __m128i k0 = _mm_unpacklo_epi32(x0, y0), k1 = _mm_unpacklo_epi32(x1, y1);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(&keys[i][0]), k0);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(&keys[i][2]), k1);
      same[i] = static_cast<uint8_t>(
          _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(k0, last0))) |
          _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(k1, last1))) << 4);
      last0 = k0;
      last1 = k1;
      const __m128d n0 = _mm_sub_pd(_mm_mul_pd(c0, cd0), _mm_mul_pd(s0, sd0));
      const __m128d n1 = _mm_sub_pd(_mm_mul_pd(c1, cd1), _mm_mul_pd(s1, sd1));
      s0 = _mm_add_pd(_mm_mul_pd(s0, cd0), _mm_mul_pd(c0, sd0));
      s1 = _mm_add_pd(_mm_mul_pd(s1, cd1), _mm_mul_pd(c1, sd1));
      c0 = n0;
      c1 = n1;
    }
    _mm_storeu_pd(c_, c0);
    _mm_storeu_pd(c_ + 2, c1);
    _mm_storeu_pd(s_, s0);
    _mm_storeu_pd(s_ + 2, s1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(last_), last0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(last_ + 2), last1);
    const int64_t blocks = (n + 7) / 8 * 8;
    for (int64_t i = n; i < blocks; ++i) same[i] = 0xff;
    // Eight samples at a time: lane l's two bits of each sample's byte,
    // both set where it stays, gathered into eight bits of its mask.
    constexpr uint64_t kLow = 0x0101010101010101u, kGather = 0x0102040810204080u;
    for (int64_t i = 0; i < blocks; i += 8) {
      uint64_t bytes = 0;
      std::memcpy(&bytes, same + i, 8);
      for (int l = 0; l < kLanes; ++l) {
        const uint64_t moved = ~(bytes >> (2 * l) & bytes >> (2 * l + 1)) & kLow;
        changes[l][i / 64] |= ((moved * kGather) >> 56) << (i % 64);
      }
    }
#else
    for (int64_t i = 0; i < n; ++i)
      for (int l = 0; l < kLanes; ++l) {
        const auto x = static_cast<uint32_t>(static_cast<int32_t>(std::lrint(c_[l] * r)));
        const auto y = static_cast<uint32_t>(static_cast<int32_t>(std::lrint(s_[l] * r)));
        const uint64_t key = x | uint64_t{y} << 32;
        keys[i][l] = key;
        changes[l][i / 64] |= uint64_t{key != last_[l]} << (i % 64);
        last_[l] = key;
        const double c2 = c_[l] * cd_[l] - s_[l] * sd_[l];
        s_[l] = s_[l] * cd_[l] + c_[l] * sd_[l];
        c_[l] = c2;
      }
#endif
  }

 private:
  double c_[kLanes] = {}, s_[kLanes] = {}, cd_[kLanes] = {1, 1, 1, 1}, sd_[kLanes] = {};
  uint64_t last_[kLanes] = {};  // each lane's last key
};

// The cell whose reciprocal-step quotients lie in (lo, hi); none at first.
struct CellCache {
  double lo = 0, hi = 0;
  int64_t cell = 0;
};

class TrackInk {
 public:
  TrackInk(const WheelGeometry& g, int32_t pen, int32_t track, EdgeAngles& angles)
      : g_(g), t_(g.Tracks[track]), w_(std::max(pen, 1)), n_(t_.Cells), angles_(angles) {
    rIn_ = t_.InnerRadPx;
    rOut_ = t_.OuterRadPx;
    rm_ = (rIn_ + rOut_) / 2.0;
    stepRad_ = n_ > 0 ? static_cast<double>(t_.Step) * kTwoPi / 360.0 : kTwoPi;
    invStepRad_ = 1.0 / stepRad_;
    // Circles drawn after this track's strokes erase what lies inside
    // their outline: the inner tracks' circles and the hole.
    laterRad_ = g.HoleRad;
    for (int j = track + 1; j <= g.NumTracks; ++j)
      if (!g.Tracks[j].Blank) laterRad_ = std::max({laterRad_, g.Tracks[j].OuterRadPx});
    circles_ = {g.OuterRad, g.HoleRad};
    for (int j = 1; j <= g.NumTracks; ++j)
      if (!g.Tracks[j].Blank) {
        circles_.push_back(g.Tracks[j].OuterRadPx);
        circles_.push_back(g.Tracks[j].InnerRadPx);
      }
    // The middle circle near an outline, or reaching into the hole: every
    // sample is worked out, not only those near the edges.
    full_ = false;
    std::vector<int32_t> near;
    for (int32_t r : circles_)
      if (std::fabs(rm_ - std::abs(r)) <= w_ / 2.0 + 2.0) {
        full_ = true;
        near.push_back(r);
      }
    // Only these outlines reach the middle circle (a sample lies within
    // 0.71 px of it); the hole's interior only when its outline does.
    nearHole_ = rm_ <= std::abs(g.HoleRad) + w_ / 2.0 + 2.0;
    circles_ = near;
    // A drawn edge lies within 0.71 px of the ideal one (its ends are
    // rounded to pixels) and a sample's pixel centre within 0.71 px of the
    // circle: farther than half a pen and 1.42 px from the ideal edge no
    // stroke reaches, and the side of the drawn line is the ideal side.
    halfWindowPx_ = w_ / 2.0 + 1.5;
  }

  // Percent of the middle circle that is ink.
  double Share() {
    if (n_ < 1 || rm_ <= 0) return 0;
    filled_.resize(static_cast<size_t>(n_));
    // t_.Filled(c), from the pattern.
    const int64_t limit = t_.FilledLimit();
    for (int64_t c = 1; c <= n_; ++c)
      filled_[static_cast<size_t>(c - 1)] = c <= limit && t_.Pattern[static_cast<size_t>(c - 1)] == '1';
    m_ = static_cast<int64_t>(std::ceil(halfWindowPx_ / rm_ / stepRad_));
    edges_.clear();
    lines_.assign(static_cast<size_t>(n_ + 1), {});
    bool point = false;  // a stroke of one point
    for (int64_t k = 0; k <= n_; ++k) {
      if (k < n_ && Drawn(k)) edges_.push_back(k);
      if (Drawn(k)) {
        Pt a, b;
        Ends(k, a, b);
        lines_[static_cast<size_t>(k)] = Stroke(a, b, k < n_);  // edge n is drawn with edge 0
        point |= (lines_[static_cast<size_t>(k)].flags & Stroke::kPoint) != 0;
      }
    }
    lastFilled_ = Filled(n_);
    farKnown_ = !point && FarEdgesKnown();
    inLimit_ = InteriorLimit(rIn_);
    outLimit_ = InteriorLimit(rOut_);
    laterLimit_ = InteriorLimit(laterRad_);
    const double delta = halfWindowPx_ / rm_;  // radians
    // Windows around every drawn edge, merged, in angle order.
    std::vector<std::pair<double, double>> windows;
    if (full_) {
      windows.push_back({0.0, kTwoPi});
    } else {
      for (int64_t k : edges_) {
        const double a = EdgeRad(k);
        if (!windows.empty() && a - delta <= windows.back().second)
          windows.back().second = a + delta;
        else
          windows.push_back({a - delta, a + delta});
      }
      // The window that reaches past 2 pi joins the first one.
      if (windows.size() > 1 && windows.back().second - kTwoPi >= windows.front().first) {
        windows.front().first = windows.back().first - kTwoPi;
        windows.pop_back();
      }
      if (!windows.empty() && windows.front().second - windows.front().first >= kTwoPi)
        windows.assign(1, {0.0, kTwoPi});
    }
    const std::vector<int64_t> hits = Hits(windows);
    double ink = 0;
    double covered = 0;
    for (size_t w = 0; w < windows.size(); ++w) {
      const double len = windows[w].second - windows[w].first;
      covered += len;
      ink += static_cast<double>(hits[w]) * SampleStep(len);
    }
    // Between the windows every pixel has the colour of its cell.
    if (!full_ && covered < kTwoPi) {
      double from = windows.empty() ? 0.0 : windows.back().second - kTwoPi;
      auto gap = [&](double a, double b) {
        if (b <= a) return;
        if (Filled(CellAtRad(0.5 * (a + b)))) ink += b - a;
      };
      if (windows.empty()) {
        gap(0.0, kTwoPi);
      } else {
        for (auto [lo, hi] : windows) {
          gap(from, lo);
          from = hi;
        }
      }
    }
    return 100.0 * ink / kTwoPi;
  }

  // Whether, for every pixel a sample reaches, the drawn edges near it
  // other than the two of the sample's cell (j - 1 and j) neither cover it
  // nor leave in doubt which side of them it lies on. The pixel lies within
  // 0.72 px of its sample (0.73 / rm in angle), the sample within the cell
  // (its angle from the edges' float degrees within 1e-6), so the other
  // edges lie at least a step less those apart in angle, all of them within
  // a quarter turn. A drawn line lies within 0.71 px of its ideal radius at
  // its ends, and so within 0.71 (1 + 2 rOut / width) of it anywhere inside
  // the ring; a stroke covers only pixels within half a pen of its line.
  bool FarEdgesKnown() const {
    if (rm_ < 16 || rOut_ - rIn_ < 4 || m_ < 0 || 2 * m_ + 2 > 64) return false;
    const double slack = 1e-6 + 0.73 / rm_;
    const double nearest = stepRad_ - slack, farthest = (m_ + 1) * stepRad_ + slack;
    if (nearest <= 0 || farthest >= kTwoPi / 4) return false;
    const double drift = 0.71 * (1 + 2.0 * rOut_ / (rOut_ - rIn_));
    return (rm_ - 0.72) * std::sin(nearest) - drift > w_ / 2.0 + 0.01;
  }

  // The samples of a window and the angle between two of them.
  int64_t SampleCount(double len) const {
    return std::max<int64_t>(1, static_cast<int64_t>(std::ceil(len * rm_ * kSamplesPerPx)));
  }
  double SampleStep(double len) const { return len / static_cast<double>(SampleCount(len)); }

  // The ink samples of each window. Each window is stepped round by
  // rotation from its first sample; neighbouring samples mostly fall on the
  // same pixel, whose colour is worked out once. The rotations of four
  // windows go side by side, a stretch at a time: each step waits on the
  // one before, and the windows do not depend on each other.
  std::vector<int64_t> Hits(const std::vector<std::pair<double, double>>& windows) const {
    struct Lane {
      size_t window = SIZE_MAX;  // none
      double lo = 0, d = 0;
      int64_t at = 0, samples = 0;
      bool started = false, lastInk = false;
      int64_t hits = 0;
      CellCache cell;
    };
    std::vector<int64_t> hits(windows.size(), 0);
    Lane lanes[kLanes];
    Rotation rot;
    size_t next = 0;
    double lastD = 0, lastCd = 1, lastSd = 0;  // the cosine and sine of the last step seen
    bool haveD = false;
    auto start = [&](int l) {
      Lane& lane = lanes[l];
      lane = Lane{};
      rot.Set(l, 0, 0, 1, 0);
      if (next == windows.size()) return;
      lane.window = next++;
      lane.lo = windows[lane.window].first;
      const double len = windows[lane.window].second - lane.lo;
      lane.samples = SampleCount(len);
      lane.d = len / static_cast<double>(lane.samples);
      if (!haveD || lane.d != lastD) {
        lastD = lane.d;
        lastCd = std::cos(lane.d);
        lastSd = std::sin(lane.d);
        haveD = true;
      }
      rot.Set(l, std::cos(lane.lo + 0.5 * lane.d), std::sin(lane.lo + 0.5 * lane.d), lastCd, lastSd);
    };
    for (int l = 0; l < kLanes; ++l) start(l);
    uint64_t keys[kStretch][kLanes];
    uint64_t changes[kLanes][kStretch / 64];
    for (;;) {
      // As far as the longest lane goes (a lane that ends sooner idles to
      // the end of the stretch, its samples there unread).
      int64_t stretch = 0;
      for (const Lane& lane : lanes)
        if (lane.window != SIZE_MAX) stretch = std::max(stretch, std::min(kStretch, lane.samples - lane.at));
      if (stretch == 0) break;
      rot.Steps(rm_, stretch, keys, changes);
      for (int l = 0; l < kLanes; ++l) {
        Lane& lane = lanes[l];
        if (lane.window == SIZE_MAX) continue;
        const int64_t count = std::min(stretch, lane.samples - lane.at);
        bool lastInk = lane.lastInk;
        int64_t h = lane.hits;
        // The samples between two changes of pixel share the colour of the
        // first; a window's first sample is a change.
        if (!lane.started) changes[l][0] |= 1;
        lane.started = true;
        int64_t from = 0;
        for (int64_t word = 0; word * 64 < count; ++word) {
          const int64_t left = count - word * 64;
          uint64_t bits = changes[l][word];
          if (left < 64) bits &= (uint64_t{1} << left) - 1;
          for (; bits != 0; bits &= bits - 1) {
            const int64_t i = word * 64 + std::countr_zero(bits);
            h += (i - from) * lastInk;
            const uint64_t key = keys[i][l];
            const Pt p{g_.CenterX + static_cast<int32_t>(key & 0xffffffffu),
                       g_.CenterY - static_cast<int32_t>(key >> 32)};
            const double theta = lane.lo + (static_cast<double>(lane.at + i) + 0.5) * lane.d;
            lastInk = InkAt(p, CellAtRad(theta, lane.cell));
            from = i;
          }
        }
        h += (count - from) * lastInk;
        lane.lastInk = lastInk;
        lane.hits = h;
        lane.at += count;
        if (lane.at == lane.samples) {
          hits[lane.window] = lane.hits;
          start(l);
        }
      }
    }
    return hits;
  }

 private:
  // Cell 1..n, any integer taken round the turn (a window reaches at most
  // one turn past either end, so no division is needed but for far values).
  int64_t Wrap(int64_t k) const {
    if (k < 0) k += n_;
    if (k >= n_) k -= n_;
    if (k < 0 || k >= n_) k = ((k % n_) + n_) % n_;
    return k;
  }
  bool Filled(int64_t cell) const { return filled_[static_cast<size_t>(Wrap(cell - 1))] != 0; }
  // Edge k (0..n-1) is drawn when a filled cell lies on either side of it;
  // edge 0 stands for the strokes at 0 and at 360 degrees.
  bool Drawn(int64_t k) const { return Filled(k) || Filled(k + 1); }
  double EdgeRad(int64_t k) const {
    return static_cast<double>(t_.Edge(k)) * kTwoPi / 360.0;
  }
  // The cell around an angle in radians (any real), 1..n.
  int64_t CellAtRad(double a) const {
    CellCache none;
    return CellAtRad(a, none);
  }
  // The same, a cell found by the reciprocal kept in `cache` (a window's
  // samples mostly stay in one cell): by the reciprocal where that lies
  // clear of a whole number (it is within |q| 2^-51 of the quotient), else
  // by the quotient itself.
  int64_t CellAtRad(double a, CellCache& cache) const {
    const double q = a * invStepRad_;
    if (q > cache.lo && q < cache.hi) return cache.cell;
    if (std::fabs(q) < 1e9) {
      const int64_t t = FloorToInt(q);
      const double f = q - static_cast<double>(t);
      if (f > 1e-6 && f < 1 - 1e-6) {
        cache = {static_cast<double>(t) + 1e-6, static_cast<double>(t) + (1 - 1e-6), t + 1};
        return t + 1;
      }
    }
    return FloorToInt(a / stepRad_) + 1;
  }
  // The stroke ends of edge k, as the renderer rounds them.
  void Ends(int64_t k, Pt& a, Pt& b) const {
    const EdgeAngles::Angle& e = angles_.At(k);
    a = {g_.CenterX + RoundEnd(e, false, rIn_), g_.CenterY - RoundEnd(e, true, rIn_)};
    b = {g_.CenterX + RoundEnd(e, false, rOut_), g_.CenterY - RoundEnd(e, true, rOut_)};
  }
  // Interior(D, r) is D < InteriorLimit(r).
  int64_t InteriorLimit(int64_t r) const {
    const int64_t in = 2 * std::llabs(r) - w_;
    return in > 0 ? in * in : 0;
  }
  bool Interior(int64_t D, int64_t r) const {
    const int64_t in = 2 * std::llabs(r) - w_;
    return in > 0 && D < in * in;
  }
  bool Outline(int64_t D, int64_t r) const {
    const int64_t out = 2 * std::llabs(r) + w_;
    return D <= out * out && !Interior(D, r);
  }

  // The colour of pixel p, which the middle circle reaches in cell j
  // (CellAtRad of the angle).
  bool InkAt(Pt p, int64_t j) const {
    const int64_t DX = 2 * (p.x - g_.CenterX), DY = 2 * (p.y - g_.CenterY);
    const int64_t D = DX * DX + DY * DY;
    const int64_t H = g_.HoleRad;
    if (nearHole_ && Interior(D, H)) {
      return Stroke({g_.CenterX, g_.CenterY - H}, {g_.CenterX, g_.CenterY + H}, true).Covers(w_, p) ||
             Stroke({g_.CenterX - H, g_.CenterY}, {g_.CenterX + H, g_.CenterY}, true).Covers(w_, p);
    }
    for (int32_t r : circles_)
      if (Outline(D, r)) return true;
    // The ring's inside only: beyond the track's circles lies another track.
    if (D < inLimit_ || D >= outLimit_) return false;
    // The drawn edges near the sample, in cell order: ink where the stroke
    // of one covers the pixel, else the cell on the side the pixel lies.
    EdgeTally tally;
    const int64_t from = j - 1 - m_, to = j + m_;
    if (from >= 0 && to < n_ && to - from < 64) {
      // No edge taken round the turn: a bit an edge, in cell order.
      const Stroke* e = &lines_[static_cast<size_t>(from)];
      const int64_t count = to - from + 1;
      uint64_t drawn = 0, cover = 0, ccw = 0;
      for (int64_t i = 0; i < count; ++i) drawn |= uint64_t{e[i].Drawn()} << i;
      if (farKnown_) {
        // Only edges j - 1 and j (bits m and m + 1) can reach the pixel;
        // it lies counter-clockwise of those before them and not of those
        // after.
        const Stroke& a = e[m_];
        const Stroke& b = e[m_ + 1];
        cover = uint64_t{a.Covers(w_, p)} << m_ | uint64_t{b.Covers(w_, p)} << (m_ + 1);
        ccw = uint64_t{a.Ccw(p)} << m_ | uint64_t{b.Ccw(p)} << (m_ + 1) | ((uint64_t{1} << m_) - 1);
      } else {
        for (int64_t i = 0; i < count; ++i) {
          cover |= uint64_t{e[i].Covers(w_, p)} << i;
          ccw |= uint64_t{e[i].Ccw(p)} << i;
        }
      }
      cover &= drawn;
      ccw &= drawn;
      tally.covered = cover != 0;
      tally.sawZero = from == 0 && (drawn & 1) != 0;
      tally.any = drawn != 0;
      if (tally.any) tally.first = from + std::countr_zero(drawn);
      tally.haveCcw = ccw != 0;
      if (tally.haveCcw) tally.lastCcw = from + 63 - std::countl_zero(ccw);
    } else {
      for (int64_t k = from; k <= to; ++k) {
        const int64_t kk = Wrap(k);
        tally.Add(lines_[static_cast<size_t>(kk)], w_, k, kk, p);
      }
    }
    // The end edge of cell n is drawn apart from the start edge of cell 1.
    // Strokes inside a circle drawn later are erased by it.
    if (D >= laterLimit_ &&
        (tally.covered ||
         (tally.sawZero && lastFilled_ && lines_[static_cast<size_t>(n_)].Covers(w_, p))))
      return true;
    if (!tally.any) return Filled(j);
    return tally.haveCcw ? Filled(tally.lastCcw + 1) : Filled(tally.first);
  }

  // What the drawn edges near a pixel say of it, edge by edge in cell order
  // (k the edge's number in that order, kk its index 0..n-1). & and | in
  // place of && and ||: every term is cheap, a branch on each dear.
  struct EdgeTally {
    bool covered = false, sawZero = false, haveCcw = false, any = false;
    int64_t lastCcw = 0, first = 0;
    void Add(const Stroke& e, int64_t w, int64_t k, int64_t kk, Pt p) {
      const bool drawn = e.Drawn();
      covered |= drawn & e.Covers(w, p);
      sawZero |= drawn & (kk == 0);
      const bool ccw = drawn & e.Ccw(p);
      first = (drawn & !any) ? k : first;
      any |= drawn;
      lastCcw = ccw ? k : lastCcw;
      haveCcw |= ccw;
    }
  };

  const WheelGeometry& g_;
  const TrackGeometry& t_;
  int64_t w_;
  int64_t n_;
  int32_t rIn_ = 0, rOut_ = 0;
  double rm_ = 0;
  double stepRad_ = 0;
  double invStepRad_ = 0;
  int32_t laterRad_ = 0;
  std::vector<int32_t> circles_;
  bool full_ = false;
  bool nearHole_ = false;
  double halfWindowPx_ = 0;
  std::vector<int64_t> edges_;
  std::vector<char> filled_;  // cell c + 1 is filled
  int64_t m_ = 0;             // edges either side of a sample's cell that can reach it
  std::vector<Stroke> lines_;  // the stroke of edge k (0..n); edge n is drawn with edge 0
  bool lastFilled_ = false;              // cell n is filled
  bool farKnown_ = false;                // see FarEdgesKnown
  // The pixels with D (twice the offset from the centre, squared) below
  // these lie inside the circle's outline: the ring's two and the circle
  // drawn after the strokes.
  int64_t inLimit_ = 0, outLimit_ = 0, laterLimit_ = 0;
  EdgeAngles& angles_;
};

}  // namespace

std::vector<double> DrawnInkShares(const WheelGeometry& g, int32_t pen) {
  std::vector<double> shares(static_cast<size_t>(kMaxTracks) + 1, 0.0);
  if (g.Side <= 0) return shares;
  std::deque<EdgeAngles> angles;  // one per cell count, staying in place as more are added
  for (int track = 1; track <= g.NumTracks; ++track) {
    const TrackGeometry& t = g.Tracks[track];
    if (t.Blank) continue;
    EdgeAngles* a = nullptr;
    for (EdgeAngles& e : angles)
      if (e.Cells() == t.Cells) a = &e;
    if (!a) a = &angles.emplace_back(t);
    TrackInk ink(g, pen, track, *a);
    shares[static_cast<size_t>(track)] = ink.Share();
  }
  return shares;
}

double DrawnInkShare(const WheelDef& def, int32_t side, int32_t pen, int32_t track) {
  if (side <= 0 || track < 1 || track > kMaxTracks) return 0;
  const WheelGeometry g = MakeWheelGeometry(def, side);
  if (track > g.NumTracks || g.Tracks[track].Blank) return 0;
  return DrawnInkShares(g, pen)[static_cast<size_t>(track)];
}

}  // namespace tarvex
