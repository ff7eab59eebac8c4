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
#include <climits>
#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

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

// The renderer's stroke from a to b with pen w covers pixel p (Canvas.h).
bool StrokeCovers(Pt a, Pt b, int64_t w, Pt p) {
  if (std::llabs(b.y - a.y) >= std::llabs(b.x - a.x)) {
    if (a.y > b.y) std::swap(a, b);
    if (p.y < a.y || p.y > b.y) return false;
    const int64_t dx = b.x - a.x, dy = b.y - a.y;
    if (dy == 0) return p.x >= a.x - w / 2 && p.x <= a.x - w / 2 + w - 1;
    const int64_t t = 2 * (p.x - a.x) * dy - 2 * (p.y - a.y) * dx;
    return -w * dy <= t && t < w * dy;
  }
  if (a.x > b.x) std::swap(a, b);
  const int64_t dx = b.x - a.x, dy = b.y - a.y;
  const int64_t u = p.x - a.x, v = p.y - a.y;
  if (u < 0 || u > dx) return false;
  const int64_t t = 2 * u * dy;
  return (2 * v - w) * dx < t && t <= (2 * v + w) * dx;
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
  const double n = std::nearbyint(p);
  if (std::fabs(p - n) < 0.4999 && std::fabs(p) < 1e9) return static_cast<int64_t>(n);
  long double s, c;
  sincosl(a.rad, &s, &c);
  return RoundPx((sine ? s : c) * r);
}

class TrackInk {
 public:
  TrackInk(const WheelGeometry& g, int32_t pen, int32_t track, EdgeAngles& angles)
      : g_(g), t_(g.Tracks[track]), w_(std::max(pen, 1)), n_(t_.Cells), angles_(angles) {
    rIn_ = t_.InnerRadPx;
    rOut_ = t_.OuterRadPx;
    rm_ = (rIn_ + rOut_) / 2.0;
    stepRad_ = n_ > 0 ? static_cast<double>(t_.Step) * kTwoPi / 360.0 : kTwoPi;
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
    for (int64_t c = 1; c <= n_; ++c) filled_[static_cast<size_t>(c - 1)] = t_.Filled(c);
    drawn_.resize(static_cast<size_t>(n_));
    for (int64_t k = 0; k < n_; ++k) drawn_[static_cast<size_t>(k)] = Drawn(k);
    m_ = static_cast<int64_t>(std::ceil(halfWindowPx_ / rm_ / stepRad_));
    edges_.clear();
    ends_.assign(static_cast<size_t>(n_ + 1), {});
    for (int64_t k = 0; k <= n_; ++k) {
      if (k < n_ && Drawn(k)) edges_.push_back(k);
      if (Drawn(k)) Ends(k, ends_[k].first, ends_[k].second);
    }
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
    double ink = 0;
    double covered = 0;
    for (auto [lo, hi] : windows) {
      const double len = hi - lo;
      covered += len;
      const int64_t samples = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(len * rm_ * kSamplesPerPx)));
      const double d = len / static_cast<double>(samples);
      // Step round the window by rotation; neighbouring samples mostly fall
      // on the same pixel, whose colour is worked out once.
      const double cd = std::cos(d), sd = std::sin(d);
      double c = std::cos(lo + 0.5 * d), sn = std::sin(lo + 0.5 * d);
      int64_t hits = 0;
      Pt last{INT64_MIN, INT64_MIN};
      bool lastInk = false;
      for (int64_t k = 0; k < samples; ++k) {
        const Pt p{g_.CenterX + std::lrint(c * rm_), g_.CenterY - std::lrint(sn * rm_)};
        if (p.x != last.x || p.y != last.y) {
          lastInk = InkAt(p, lo + (static_cast<double>(k) + 0.5) * d);
          last = p;
        }
        hits += lastInk;
        const double c2 = c * cd - sn * sd;
        sn = sn * cd + c * sd;
        c = c2;
      }
      ink += static_cast<double>(hits) * d;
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
    double f = a / stepRad_;
    return static_cast<int64_t>(std::floor(f)) + 1;
  }
  // The stroke ends of edge k, as the renderer rounds them.
  void Ends(int64_t k, Pt& a, Pt& b) const {
    const EdgeAngles::Angle& e = angles_.At(k);
    a = {g_.CenterX + RoundEnd(e, false, rIn_), g_.CenterY - RoundEnd(e, true, rIn_)};
    b = {g_.CenterX + RoundEnd(e, false, rOut_), g_.CenterY - RoundEnd(e, true, rOut_)};
  }
  bool Interior(int64_t D, int64_t r) const {
    const int64_t in = 2 * std::llabs(r) - w_;
    return in > 0 && D < in * in;
  }
  bool Outline(int64_t D, int64_t r) const {
    const int64_t out = 2 * std::llabs(r) + w_;
    return D <= out * out && !Interior(D, r);
  }

  // The colour of pixel p, which the middle circle reaches at angle theta.
  bool InkAt(Pt p, double theta) const {
    const int64_t DX = 2 * (p.x - g_.CenterX), DY = 2 * (p.y - g_.CenterY);
    const int64_t D = DX * DX + DY * DY;
    const int64_t H = g_.HoleRad;
    if (nearHole_ && Interior(D, H)) {
      return StrokeCovers({g_.CenterX, g_.CenterY - H}, {g_.CenterX, g_.CenterY + H}, w_, p) ||
             StrokeCovers({g_.CenterX - H, g_.CenterY}, {g_.CenterX + H, g_.CenterY}, w_, p);
    }
    for (int32_t r : circles_)
      if (Outline(D, r)) return true;
    // The ring's inside only: beyond the track's circles lies another track.
    if (Interior(D, rIn_) || !Interior(D, rOut_)) return false;
    // The drawn edges near the sample, in cell order.
    const int64_t j = CellAtRad(theta);
    const int64_t m = m_;
    bool haveCcw = false, any = false;
    int64_t lastCcw = 0, first = 0;
    for (int64_t k = j - 1 - m; k <= j + m; ++k) {
      const int64_t kk = Wrap(k);
      if (!drawn_[static_cast<size_t>(kk)]) continue;
      const Pt a = ends_[kk].first, b = ends_[kk].second;
      if (!Interior(D, laterRad_)) {
        if (StrokeCovers(a, b, w_, p)) return true;
        // The end edge of cell n, drawn apart from the start edge of cell 1.
        if (kk == 0 && Filled(n_) && StrokeCovers(ends_[n_].first, ends_[n_].second, w_, p))
          return true;
      }
      // Counter-clockwise of the edge's line, as the image is seen.
      const int64_t cross = -(b.x - a.x) * (p.y - a.y) + (b.y - a.y) * (p.x - a.x);
      if (!any) first = k;
      any = true;
      if (cross > 0) {
        haveCcw = true;
        lastCcw = k;
      }
    }
    if (!any) return Filled(j);
    return haveCcw ? Filled(lastCcw + 1) : Filled(first);
  }

  const WheelGeometry& g_;
  const TrackGeometry& t_;
  int64_t w_;
  int64_t n_;
  int32_t rIn_ = 0, rOut_ = 0;
  double rm_ = 0;
  double stepRad_ = 0;
  int32_t laterRad_ = 0;
  std::vector<int32_t> circles_;
  bool full_ = false;
  bool nearHole_ = false;
  double halfWindowPx_ = 0;
  std::vector<int64_t> edges_;
  std::vector<char> filled_;  // cell c + 1 is filled
  std::vector<char> drawn_;   // edge k (0..n-1) is drawn
  int64_t m_ = 0;             // edges either side of a sample's cell that can reach it
  std::vector<std::pair<Pt, Pt>> ends_;  // the stroke ends of edge k (0..n), inner first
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
