#include "render/uDrawWheel.h"

#include <cmath>
#include <string>

#include "render/Canvas.h"

namespace tarvex {
namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;

// Nearest integer, ties to even, at extended precision. Values beyond the
// 32-bit range (only from a definition the entry rules refuse) give 0
// rather than undefined behaviour.
int32_t RoundToInt(long double v) {
  const long double r = std::rint(v);  // the default mode: nearest, ties to even
  if (!(r >= -2147483648.0L && r <= 2147483647.0L)) return 0;
  return static_cast<int32_t>(r);
}

}  // namespace

// 360 / n rounded once to single precision (a detour through a wider
// quotient could round twice).
float TDrawWheel::CellStep(int32_t n) {
  const long double exact = 360.0L / n;
  float f = static_cast<float>(exact);
  float best = f;
  long double bestErr = std::fabs(static_cast<long double>(f) * n - 360.0L);
  for (float c : {std::nextafter(f, 0.0f), std::nextafter(f, 1e30f)}) {
    const long double err = std::fabs(static_cast<long double>(c) * n - 360.0L);  // exact
    if (err < bestErr) {
      best = c;
      bestErr = err;
    }
  }
  return best;
}

// j * step formed exactly (24 by 32 bits fit the 64-bit mantissa), then
// rounded to single precision.
float TDrawWheel::CellEdge(int32_t j, float step) {
  return static_cast<float>(static_cast<long double>(j) * step);
}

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
  auto circle = [&](int32_t r) {
    canvas.Ellipse(CenterX - r, CenterY - r, CenterX + r, CenterY + r);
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
    const std::string s = cells(i);
    const int32_t n = def_.TrackCells[i];
    const int64_t limit = filledLimit(i, s);
    if (limit == 0) continue;
    const float step = CellStep(n);
    bool havePrev = false;
    TPolarPoint prevIn, prevOut;
    auto edge = [&](float angle) {
      const TPolarPoint a = point(rIn(i), angle), b = point(rOut(i), angle);
      // The stroke just drawn again (the edge between two filled cells)
      // changes no pixel: skip it.
      if (havePrev && a.X == prevIn.X && a.Y == prevIn.Y && b.X == prevOut.X &&
          b.Y == prevOut.Y)
        return;
      canvas.MoveTo(a.X, a.Y);
      canvas.LineTo(b.X, b.Y);
      prevIn = a;
      prevOut = b;
      havePrev = true;
    };
    for (int64_t j = 1; j <= limit; ++j) {
      if (s[j - 1] != '1') continue;
      edge(CellEdge(static_cast<int32_t>(j - 1), step));
      edge(CellEdge(static_cast<int32_t>(j), step));
    }
  }
  // 5. The hole erases whatever reaches into it.
  circle(HoleRad);
  // 6. The cross-hair.
  canvas.MoveTo(CenterX, CenterY - HoleRad);
  canvas.LineTo(CenterX, CenterY + HoleRad);
  canvas.MoveTo(CenterX - HoleRad, CenterY);
  canvas.LineTo(CenterX + HoleRad, CenterY);
  // 7. Flood every filled cell from its middle.
  for (int i = 1; i <= numTracks; ++i) {
    if (def_.BlankTrack[i]) continue;
    const std::string s = cells(i);
    const int32_t n = def_.TrackCells[i];
    const int64_t limit = filledLimit(i, s);
    if (limit == 0) continue;
    const float step = CellStep(n);
    const int32_t seedRadius = (rIn(i) + rOut(i)) / 2;
    for (int64_t j = 1; j <= limit; ++j) {
      if (s[j - 1] != '1') continue;
      const double a = CellEdge(static_cast<int32_t>(j - 1), step);
      const double b = CellEdge(static_cast<int32_t>(j), step);
      const TPolarPoint seed = point(seedRadius, (a + b) / 2);
      canvas.SetBrush(InkColor);
      canvas.FloodFill(seed.X, seed.Y, InkColor);
    }
  }
}

}  // namespace tarvex
