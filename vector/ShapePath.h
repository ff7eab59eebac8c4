// Walking the boundaries of the shapes as moves, lines and arcs about the
// origin, the arcs cut into pieces of at most a quarter turn. Each writer
// turns the walk into its own commands.
#pragma once

#include <charconv>
#include <string>

#include "vector/WheelShapes.h"

namespace tarvex {

class PathSink {
 public:
  virtual ~PathSink() = default;
  virtual void Move(PointMm p) = 0;
  virtual void Line(PointMm p) = 0;
  // An arc about the origin of radius r from the current point (at angle
  // fromDeg) to p (at toDeg); counter-clockwise when toDeg > fromDeg.
  virtual void Arc(PointMm p, double r, double fromDeg, double toDeg) = 0;
  virtual void Close() = 0;
};

// A circle of radius r starting and ending at three o'clock.
void TraceCircle(double r, bool ccw, PathSink& sink);
// A filled run. A full annulus is walked as two contours (outer
// counter-clockwise, inner clockwise) or, with `oneContour`, as one contour
// joined by a cut along the three-o'clock line, for formats whose regions
// take one contour each.
void TraceSector(const ShapeSector& s, bool oneContour, PathSink& sink);

// Appends v with up to `decimals` decimals, trailing zeros removed.
inline void AppendNumber(std::string& out, double v, int decimals = 6) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  char* end = r.ptr;
  char* dot = buf;
  while (dot < end && *dot != '.') ++dot;
  if (dot < end) {
    while (end > dot + 1 && end[-1] == '0') --end;
    if (end == dot + 1) end = dot;
  }
  if (end - buf == 2 && buf[0] == '-' && buf[1] == '0') {  // "-0"
    out += '0';
    return;
  }
  out.append(buf, end);
}

}  // namespace tarvex
