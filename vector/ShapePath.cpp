#include "vector/ShapePath.h"

namespace tarvex {
namespace {

// The arc from the current point at angle a0 to angle a1 on radius r, in
// pieces of at most 90 degrees; the last piece ends exactly at a1.
void TraceArc(double r, double a0, double a1, PathSink& sink) {
  const int n = ArcPieces(a0, a1);
  double from = a0;
  for (int k = 1; k <= n; ++k) {
    const double to = k == n ? a1 : a0 + (a1 - a0) * k / n;
    sink.Arc(Polar(r, to), r, from, to);
    from = to;
  }
}

}  // namespace

void TraceCircle(double r, bool ccw, PathSink& sink) {
  sink.Move(Polar(r, 0.0));
  TraceArc(r, 0.0, ccw ? 360.0 : -360.0, sink);
  sink.Close();
}

void TraceSector(const ShapeSector& s, bool oneContour, PathSink& sink) {
  if (s.Full) {
    if (!oneContour) {
      TraceCircle(s.OuterRad, true, sink);
      TraceCircle(s.InnerRad, false, sink);
      return;
    }
    sink.Move(Polar(s.OuterRad, 0.0));
    TraceArc(s.OuterRad, 0.0, 360.0, sink);
    sink.Line(Polar(s.InnerRad, 0.0));
    TraceArc(s.InnerRad, 360.0, 0.0, sink);
    sink.Close();
    return;
  }
  sink.Move(Polar(s.OuterRad, s.OuterStart));
  TraceArc(s.OuterRad, s.OuterStart, s.OuterEnd, sink);
  sink.Line(Polar(s.InnerRad, s.InnerEnd));
  TraceArc(s.InnerRad, s.InnerEnd, s.InnerStart, sink);
  sink.Close();
}

}  // namespace tarvex
