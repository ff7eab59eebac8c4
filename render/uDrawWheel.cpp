#include "render/uDrawWheel.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "render/Canvas.h"
#include "wheel/WheelGeometry.h"

namespace tarvex {
namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;

// A cell whose inner edge is shorter than the pen plus this many pixels can
// have its seed covered by its edge strokes, or be pinched into pieces.
#ifndef TARVEX_NARROW_MARGIN
#define TARVEX_NARROW_MARGIN 3
#endif
constexpr long double kNarrowMargin = TARVEX_NARROW_MARGIN;

// Nearest integer, ties to even, at extended precision. Values beyond the
// 32-bit range (only from a definition the entry rules refuse) give 0
// rather than undefined behaviour.
int32_t RoundToInt(long double v) {
  const long double r = std::rint(v);  // the default mode: nearest, ties to even
  if (!(r >= -2147483648.0L && r <= 2147483647.0L)) return 0;
  return static_cast<int32_t>(r);
}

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
  P.X = CenterX + RoundToInt(c * P.Radius);
  P.Y = CenterY - RoundToInt(s * P.Radius);
}

void TDrawWheel::Draw(MonoImage& Bitmap, int32_t PenWidth) {
  const int32_t W = Bitmap.Width();
  const int32_t H = Bitmap.Height();
  const int32_t numTracks = def_.NumTracks < 0 ? 0 : (def_.NumTracks > kMaxTracks ? kMaxTracks
                                                                                  : def_.NumTracks);

  OuterRad = (W - 4) / 2;
  const long double q =
      def_.OuterDia != 0.0f ? static_cast<long double>(def_.InnerDia) / def_.OuterDia : 0.0L;
  HoleRad = RoundToInt(q * OuterRad);
  TrackWidth =
      numTracks > 0 ? RoundToInt(static_cast<long double>(OuterRad - HoleRad) / numTracks) : 0;
  CenterX = W / 2;
  CenterY = CenterX;
  InkColor = def_.NegImage ? Color::White : Color::Black;
  PaperColor = Inverse(InkColor);

  TCanvas canvas(Bitmap);
  // Neighbouring tracks share a circle, drawn once for each. Between the two
  // only ink strokes are drawn, which leave the first one's outline as it
  // was: the second paints only its inside, and nothing at all when no
  // stroke was drawn in between.
  int32_t lastCircle = -1;  // the radius of the circle drawn last, -1 before any
  bool strokesSince = false;
  auto circle = [&](int32_t r) {
    if (r == lastCircle && !strokesSince) return;
    if (r == lastCircle) canvas.EllipseInside(CenterX - r, CenterY - r, CenterX + r, CenterY + r);
    else canvas.Ellipse(CenterX - r, CenterY - r, CenterX + r, CenterY + r);
    lastCircle = r;
    strokesSince = false;
  };
  auto point = [&](int32_t r, double angle) {
    TPolarPoint p;
    p.Radius = r;
    p.Angle = angle;
    PolarToXY(p);
    return p;
  };
  auto rOut = [&](int i) { return OuterRad - (i - 1) * TrackWidth; };
  auto rIn = [&](int i) { return OuterRad - i * TrackWidth; };
  // The cell string as drawn: the absolute types count the other way round
  // for "Incr CCW".
  auto cells = [&](int i) {
    std::string s = def_.TrackData[i];
    if (IsAbsoluteType(def_.WheelType) && def_.Direction == 1) s.assign(s.rbegin(), s.rend());
    return s;
  };
  // Only characters that exist can be filled cells.
  auto filledLimit = [&](int i, const std::string& s) {
    const int64_t n = def_.TrackCells[i];
    return n < static_cast<int64_t>(s.size()) ? (n > 0 ? n : 0) : static_cast<int64_t>(s.size());
  };
  // Calls f(A, B) with the start and end edge angles of every filled cell
  // of track i, in cell order.
  auto forEachFilledCell = [&](int i, auto&& f) {
    const std::string s = cells(i);
    const int64_t limit = filledLimit(i, s);
    if (limit == 0) return;
    const float step = CellStep(def_.TrackCells[i]);
    for (int64_t j = 1; j <= limit; ++j)
      if (s[j - 1] == '1')
        f(CellEdge(static_cast<int32_t>(j - 1), step), CellEdge(static_cast<int32_t>(j), step));
  };

  // 1. All paper.
  canvas.SetBrush(PaperColor);
  canvas.FillRect(0, 0, W, H);
  // 2. The pen, ink, to the end.
  canvas.SetPen(PenWidth, InkColor);
  // 3. The outer edge.
  circle(OuterRad);
  // 4. Per coded track: its two circles and both edges of every filled cell.
  for (int i = 1; i <= numTracks; ++i) {
    if (def_.BlankTrack[i]) continue;
    circle(rOut(i));
    circle(rIn(i));
    bool havePrev = false;
    TPolarPoint prevIn, prevOut;
    auto edge = [&](float angle) {
      // Both ends share the angle: one cosine and sine for the two, as
      // PolarToXY would compute them.
      long double s, c;
      sincosl(DegToRad(angle), &s, &c);
      TPolarPoint a, b;
      a.X = CenterX + RoundToInt(c * rIn(i));
      a.Y = CenterY - RoundToInt(s * rIn(i));
      b.X = CenterX + RoundToInt(c * rOut(i));
      b.Y = CenterY - RoundToInt(s * rOut(i));
      // The stroke just drawn again (the edge between two filled cells)
      // changes no pixel: skip it.
      if (havePrev && a.X == prevIn.X && a.Y == prevIn.Y && b.X == prevOut.X &&
          b.Y == prevOut.Y)
        return;
      canvas.MoveTo(a.X, a.Y);
      canvas.LineTo(b.X, b.Y);
      strokesSince = true;
      prevIn = a;
      prevOut = b;
      havePrev = true;
    };
    forEachFilledCell(i, [&](float a, float b) {
      edge(a);
      edge(b);
    });
  }
  // 5. The hole erases whatever reaches into it.
  circle(HoleRad);
  // 6. The cross-hair.
  canvas.MoveTo(CenterX, CenterY - HoleRad);
  canvas.LineTo(CenterX, CenterY + HoleRad);
  canvas.MoveTo(CenterX - HoleRad, CenterY);
  canvas.LineTo(CenterX + HoleRad, CenterY);
  // 7. Flood every filled cell from its middle. The fills do not depend on
  // one another's order (see FloodFillAll): first every cell from its seed,
  // then what the narrow cells still leave open.
  canvas.SetBrush(InkColor);
  std::vector<TCanvas::Point> seeds;
  for (int i = 1; i <= numTracks; ++i) {
    if (def_.BlankTrack[i]) continue;
    const int32_t seedRadius = (rIn(i) + rOut(i)) / 2;
    forEachFilledCell(i, [&](double a, double b) {
      const TPolarPoint seed = point(seedRadius, (a + b) / 2);
      seeds.push_back({seed.X, seed.Y});
    });
  }
  canvas.FloodFillAll(seeds, InkColor);
  for (int i = 1; i <= numTracks; ++i) {
    if (def_.BlankTrack[i]) continue;
    const int32_t n = def_.TrackCells[i];
    // Radii safely inside the ring and outside the hole, clear of their
    // outlines.
    const int32_t margin = (PenWidth > 0 ? PenWidth : 1) / 2 + 2;
    const int32_t innermost = std::max(rIn(i), HoleRad) + margin, outermost = rOut(i) - margin;
    // Cells whose inner edge is this short can have their seed covered by
    // their edge strokes or be pinched into pieces; cells narrower than the
    // pen even at their outer edge are all ink anyway.
    const long double pen = std::max(PenWidth, 1);
    const long double innerPitch = 2 * kPi * std::max(std::max(rIn(i), HoleRad), 0) / n;
    const bool narrow = innerPitch < pen + kNarrowMargin && 2 * kPi * rOut(i) / n >= pen;
    if (!narrow) continue;
    forEachFilledCell(i, [&](double a, double b) {
      const double middle = (a + b) / 2;
      // Fill whatever is still open along the cell's middle, so that a
      // filled cell never lets light through. A pixel counts as the cell's
      // own only when its centre lies at least half a pixel inside both
      // ideal edges: the drawn edge lies within a pixel of the ideal one, so
      // such a pixel cannot belong to the neighbouring cell.
      const long double ca = std::cos(DegToRad(a)), sa = std::sin(DegToRad(a));
      const long double cb = std::cos(DegToRad(b)), sb = std::sin(DegToRad(b));
      auto inside = [&](int32_t x, int32_t y) {
        const long double dx = x - CenterX, dy = CenterY - y;  // counter-clockwise up
        const long double fromA = ca * dy - sa * dx;          // > 0: past edge A
        const long double toB = sb * dx - cb * dy;            // > 0: before edge B
        const long double r2 = dx * dx + dy * dy;
        return fromA >= 0.5L && toB >= 0.5L && r2 >= static_cast<long double>(innermost) * innermost &&
               r2 <= static_cast<long double>(outermost) * outermost;
      };
      long double sm, cm;
      sincosl(DegToRad(middle), &sm, &cm);
      for (int32_t r = innermost; r <= outermost; ++r) {
        const int32_t px = CenterX + RoundToInt(cm * r), py = CenterY - RoundToInt(sm * r);
        for (int32_t y = py - 1; y <= py + 1; ++y)
          for (int32_t x = px - 1; x <= px + 1; ++x)
            if (canvas.PixelAt(x, y) != InkColor && inside(x, y)) canvas.FloodFill(x, y, InkColor);
      }
    });
  }
}

}  // namespace tarvex
