#include "render/uDrawWheel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/Canvas.h"
#include "wheel/WheelGeometry.h"

namespace tarvex {
namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;

// A cell whose inner edge is shorter than the pen plus this many pixels can
// have its seed covered by its edge strokes, or be pinched into pieces.
constexpr long double kNarrowMargin = 3;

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
  // One radial edge of track t at `angle`, unless it is the stroke just
  // drawn (the edge between two filled cells), which changes no pixel.
  void Edge(const TrackGeometry& t, float angle);
  // The narrow-cell mend of one filled cell from angle a to b.
  void MendCell(double a, double b, int32_t innermost, int32_t outermost);
  // Cells whose inner edge is shorter than the pen plus 3 pixels can have
  // their seed covered by their edge strokes or be pinched into pieces;
  // cells narrower than the pen even at their outer edge are all ink anyway.
  bool Narrow(const TrackGeometry& t) const;

  const TDrawWheel& w_;
  const WheelGeometry& g_;
  Canvas& canvas_;
  const int32_t pen_;
  int32_t lastCircle_ = -1;  // the radius of the circle drawn last, -1 before any
  bool strokesSince_ = false;
  bool havePrev_ = false;  // the last edge stroke drawn, from prevIn_ to prevOut_
  TPolarPoint prevIn_, prevOut_;
};

void WheelPainter::TrackLines(const TrackGeometry& t) {
  Circle(t.OuterRadPx);
  Circle(t.InnerRadPx);
  havePrev_ = false;
  t.ForEachFilledCell([&](float a, float b) {
    Edge(t, a);
    Edge(t, b);
  });
}

void WheelPainter::Edge(const TrackGeometry& t, float angle) {
  // Both ends share the angle: one cosine and sine for the two, as
  // PolarToXY would compute them.
  long double s, c;
  sincosl(TDrawWheel::DegToRad(angle), &s, &c);
  TPolarPoint a, b;
  a.X = w_.CenterX + RoundPixel(c * t.InnerRadPx);
  a.Y = w_.CenterY - RoundPixel(s * t.InnerRadPx);
  b.X = w_.CenterX + RoundPixel(c * t.OuterRadPx);
  b.Y = w_.CenterY - RoundPixel(s * t.OuterRadPx);
  if (havePrev_ && a.X == prevIn_.X && a.Y == prevIn_.Y && b.X == prevOut_.X && b.Y == prevOut_.Y)
    return;
  canvas_.MoveTo(a.X, a.Y);
  canvas_.LineTo(b.X, b.Y);
  strokesSince_ = true;
  prevIn_ = a;
  prevOut_ = b;
  havePrev_ = true;
}

void WheelPainter::FillCells() {
  canvas_.SetBrush(w_.InkColor);
  std::vector<Canvas::Point> seeds;
  for (int i = 1; i <= g_.NumTracks; ++i) {
    const TrackGeometry& t = g_.Tracks[i];
    if (t.Blank) continue;
    const int32_t seedRadius = (t.InnerRadPx + t.OuterRadPx) / 2;
    t.ForEachFilledCell([&](double a, double b) {
      TPolarPoint seed;
      seed.Radius = seedRadius;
      seed.Angle = (a + b) / 2;
      w_.PolarToXY(seed);
      seeds.push_back({seed.X, seed.Y});
    });
  }
  canvas_.FloodFillAll(seeds, w_.InkColor);
  for (int i = 1; i <= g_.NumTracks; ++i) {
    const TrackGeometry& t = g_.Tracks[i];
    if (t.Blank || !Narrow(t)) continue;
    // Radii safely inside the ring and outside the hole, clear of their
    // outlines.
    const int32_t margin = (pen_ > 0 ? pen_ : 1) / 2 + 2;
    const int32_t innermost = std::max(t.InnerRadPx, w_.HoleRad) + margin;
    const int32_t outermost = t.OuterRadPx - margin;
    t.ForEachFilledCell([&](double a, double b) { MendCell(a, b, innermost, outermost); });
  }
}

bool WheelPainter::Narrow(const TrackGeometry& t) const {
  const long double pen = std::max(pen_, 1);
  const long double innerPitch = 2 * kPi * std::max(std::max(t.InnerRadPx, w_.HoleRad), 0) / t.Cells;
  return innerPitch < pen + kNarrowMargin && 2 * kPi * t.OuterRadPx / t.Cells >= pen;
}

// Fills whatever is still open along the cell's middle, so that a filled
// cell never lets light through. A pixel counts as the cell's own only when
// its centre lies at least half a pixel inside both ideal edges: the drawn
// edge lies within a pixel of the ideal one, so such a pixel cannot belong
// to the neighbouring cell.
void WheelPainter::MendCell(double a, double b, int32_t innermost, int32_t outermost) {
  const double middle = (a + b) / 2;
  const long double ca = std::cos(TDrawWheel::DegToRad(a)), sa = std::sin(TDrawWheel::DegToRad(a));
  const long double cb = std::cos(TDrawWheel::DegToRad(b)), sb = std::sin(TDrawWheel::DegToRad(b));
  const int32_t cx = w_.CenterX, cy = w_.CenterY;
  const Color ink = w_.InkColor;
  auto inside = [&](int32_t x, int32_t y) {
    const long double dx = x - cx, dy = cy - y;  // counter-clockwise up
    const long double fromA = ca * dy - sa * dx;  // > 0: past edge A
    const long double toB = sb * dx - cb * dy;    // > 0: before edge B
    const long double r2 = dx * dx + dy * dy;
    return fromA >= 0.5L && toB >= 0.5L && r2 >= static_cast<long double>(innermost) * innermost &&
           r2 <= static_cast<long double>(outermost) * outermost;
  };
  long double sm, cm;
  sincosl(TDrawWheel::DegToRad(middle), &sm, &cm);
  for (int32_t r = innermost; r <= outermost; ++r) {
    const int32_t px = cx + RoundPixel(cm * r), py = cy - RoundPixel(sm * r);
    for (int32_t y = py - 1; y <= py + 1; ++y)
      for (int32_t x = px - 1; x <= px + 1; ++x)
        if (canvas_.PixelAt(x, y) != ink && inside(x, y)) canvas_.FloodFill(x, y, ink);
  }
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
