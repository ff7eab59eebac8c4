#include "vector/WheelShapes.h"

#include <algorithm>
#include <cmath>
#include <charconv>

#include "vector/ShapePath.h"
#include "wheel/WheelGeometry.h"

namespace tarvex {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Two radii closer than this (a nanometre) are one circle.
constexpr double kSameRadius = 1e-6;

double RadToDeg(double r) { return r * 180.0 / kPi; }

// The shortest text that reads back as the same value.
template <class T>
std::string Number(T v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string MakeTitle(const WheelDef& def, const WheelShapes& s) {
  std::string t;
  t += def.WheelType >= 0 && def.WheelType < kWheelTypeCount ? kWheelTypeCaptions[def.WheelType]
                                                             : "Unknown type";
  t += "; " + std::to_string(def.NumTracks) + (def.NumTracks == 1 ? " track" : " tracks");
  t += "; OD " + Number(def.OuterDia) + " in; ID " + Number(def.InnerDia) + " in; ";
  t += std::to_string(def.PixPerIn) + " pixels per inch; ";
  t += def.Direction == 1 ? "Incr CCW" : "Incr CW";
  t += def.NegImage ? "; negative" : "";
  t += "; cells";
  for (int i = 1; i <= def.NumTracks && i <= kMaxTracks; ++i)
    t += (i == 1 ? " " : ", ") + (def.BlankTrack[i] ? std::string("No Code")
                                                    : std::to_string(def.TrackCells[i]));
  t += "; line ";
  AppendNumber(t, s.LineMm);
  t += " mm; bias ";
  AppendNumber(t, s.BiasMm);
  t += " mm";
  return t;
}

// The angle (degrees) by which an edge moved square to itself by `bias`
// turns on a circle of radius r; NaN when the offset line misses the circle.
double BiasAngle(double bias, double r) {
  if (bias == 0.0) return 0.0;
  if (!(r > std::fabs(bias))) return std::nan("");
  return RadToDeg(std::asin(bias / r));
}

}  // namespace

double MaxLineMm(const WheelDef& def) {
  const double ring = (static_cast<double>(def.OuterDia) - def.InnerDia) * kMmPerInch / 2;
  return ring > 0 ? ring : 0.0;
}

double DefaultLineMm(int32_t pixPerIn) {
  return pixPerIn > 0 ? 3.0 * kMmPerInch / pixPerIn : 0.0;
}

PointMm Polar(double r, double aDeg) {
  // Exact on the axes, so that full circles start and end on them.
  double a = std::fmod(aDeg, 360.0);
  if (a < 0) a += 360.0;
  if (a == 0.0) return {r, 0.0};
  if (a == 90.0) return {0.0, r};
  if (a == 180.0) return {-r, 0.0};
  if (a == 270.0) return {0.0, -r};
  const double rad = aDeg * kPi / 180.0;
  return {r * std::cos(rad), r * std::sin(rad)};
}

int ArcPieces(double a0, double a1, double maxStep) {
  const double span = std::fabs(a1 - a0);
  int n = static_cast<int>(std::ceil(span / maxStep - 1e-9));
  return n < 1 ? 1 : n;
}

namespace {

// A filled run of a track and the angles of its two outer edges [degrees].
struct RunSpan {
  int64_t first, last;
  double a0, a1;
};

// The filled runs of a track as spans; a run through cell n into cell 1 is
// one span, starting below 0 degrees. `whole`: one run of every cell.
std::vector<RunSpan> TrackSpans(const TrackGeometry& t, bool& whole) {
  std::vector<RunSpan> spans;
  const std::vector<CellRun> runs = t.FilledRuns();
  spans.reserve(runs.size());
  for (const CellRun& r : runs) spans.push_back({r.First, r.Last, t.Edge(r.First - 1), t.Edge(r.Last)});
  whole = spans.size() == 1 && spans[0].first == 1 && spans[0].last == t.Cells;
  if (!whole && spans.size() > 1 && spans.front().first == 1 && spans.back().last == t.Cells) {
    // Join across cell n / cell 1: the last run continues into the first.
    spans.front().first = spans.back().first;
    spans.front().a0 = static_cast<double>(spans.back().a0) - 360.0;
    spans.pop_back();
  }
  return spans;
}

// One span of track i as a sector with its edges moved by the bias: a
// whole ring, a sector, or a run the bias closes.
void AddRunSector(WheelShapes& s, int i, const TrackGeometry& t, const RunSpan& sp, bool whole) {
  const double bias = s.BiasMm;
  const double ro = t.OuterRadMm, ri = t.InnerRadMm;
  const double dOut = BiasAngle(bias, ro), dIn = BiasAngle(bias, ri);
  ShapeSector sec;
  sec.Track = i;
  sec.FirstCell = sp.first;
  sec.LastCell = sp.last;
  sec.InnerRad = ri;
  sec.OuterRad = ro;
  if (whole) {
    sec.Full = true;
    s.Runs.push_back(sec);
    return;
  }
  if (std::isnan(dIn) || std::isnan(dOut)) {
    if (bias < 0) {
      s.Closed.push_back({i, sp.first, sp.last});
      return;
    }
    // A bias wider than the inner radius: the run covers the ring.
    sec.Full = true;
    s.Runs.push_back(sec);
    return;
  }
  sec.OuterStart = sp.a0 - dOut;
  sec.OuterEnd = sp.a1 + dOut;
  sec.InnerStart = sp.a0 - dIn;
  sec.InnerEnd = sp.a1 + dIn;
  if (!(sec.InnerEnd > sec.InnerStart) || !(sec.OuterEnd > sec.OuterStart)) {
    s.Closed.push_back({i, sp.first, sp.last});
    return;
  }
  if (sec.InnerEnd - sec.InnerStart >= 360.0 || sec.OuterEnd - sec.OuterStart >= 360.0)
    sec.Full = true;
  s.Runs.push_back(sec);
}

// The open runs of track i between its sectors from index `from` on that a
// positive bias makes meet at their inner radius (where a run grows most):
// every one when a run became a full ring.
void AddSwallowedGaps(WheelShapes& s, int i, const TrackGeometry& t, size_t from) {
  const size_t count = s.Runs.size() - from;
  if (count == 0 || !(s.BiasMm > 0)) return;
  const ShapeSector* runs = s.Runs.data() + from;
  bool full = false;
  for (size_t k = 0; k < count; ++k) full = full || runs[k].Full;
  for (size_t k = 0; k < count; ++k) {
    const ShapeSector& a = runs[k];
    const ShapeSector& b = runs[(k + 1) % count];
    const double next = b.InnerStart + (k + 1 == count ? 360.0 : 0.0);
    if (!full && next > a.InnerEnd) continue;
    const int64_t first = a.LastCell % t.Cells + 1;
    const int64_t last = b.FirstCell == 1 ? t.Cells : b.FirstCell - 1;
    s.Swallowed.push_back({i, first, last});
  }
}

// The filled runs of every coded track.
void AddFilledRuns(WheelShapes& s, const WheelGeometry& g) {
  for (int i = 1; i <= g.NumTracks; ++i) {
    const TrackGeometry& t = g.Tracks[i];
    if (t.Blank) continue;
    bool whole = false;
    const std::vector<RunSpan> spans = TrackSpans(t, whole);
    if (!whole && t.Cells > 0) s.OpenRuns += spans.empty() ? 1 : static_cast<int64_t>(spans.size());
    const size_t from = s.Runs.size();
    for (const RunSpan& sp : spans) AddRunSector(s, i, t, sp, whole);
    if (!whole) AddSwallowedGaps(s, i, t, from);
  }
}

// The rings (each circle once) and the cross-hair, drawn with lines L wide.
void AddRingsAndCrossHair(WheelShapes& s, const WheelGeometry& g) {
  const double L = s.LineMm;
  if (!(L > 0)) return;
  auto addRing = [&](RingKind kind, double edge) {
    for (const ShapeRing& r : s.Rings)
      if (std::fabs(r.Edge - edge) < kSameRadius) return;
    double centre = edge;
    if (kind == RingKind::OuterEdge) centre = edge - L / 2;
    if (kind == RingKind::HoleEdge) centre = edge + L / 2;
    s.Rings.push_back({kind, edge, centre, L});
  };
  addRing(RingKind::OuterEdge, s.OuterRadMm);
  for (int i = 1; i <= g.NumTracks; ++i) {
    const TrackGeometry& t = g.Tracks[i];
    if (t.Blank) continue;
    for (double edge : {t.OuterRadMm, t.InnerRadMm}) {
      if (std::fabs(edge - s.HoleRadMm) < kSameRadius) continue;  // the hole's ring, below
      addRing(RingKind::TrackEdge, edge);
    }
  }
  addRing(RingKind::HoleEdge, s.HoleRadMm);
  const double h = s.HoleRadMm;
  s.CrossHair.push_back({0.0, -h, 0.0, h, L});
  s.CrossHair.push_back({-h, 0.0, h, 0.0, L});
}

}  // namespace

WheelShapes MakeWheelShapes(const WheelDef& def, const ShapeOptions& options) {
  const WheelGeometry g = MakeWheelGeometry(def);
  WheelShapes s;
  s.OuterRadMm = g.OuterRadMm;
  s.HoleRadMm = g.HoleRadMm;
  s.SideMm = 2 * g.OuterRadMm;
  s.LineMm = options.LineMm < 0 ? DefaultLineMm(def.PixPerIn) : options.LineMm;
  // No line is wider than the ring between the hole and the outer edge (the
  // default of a very low resolution could be).
  s.LineMm = std::min(s.LineMm, MaxLineMm(def));
  s.BiasMm = options.BiasMm;
  s.Negative = g.Negative;
  s.Title = MakeTitle(def, s);
  AddFilledRuns(s, g);
  AddRingsAndCrossHair(s, g);
  return s;
}

}  // namespace tarvex
