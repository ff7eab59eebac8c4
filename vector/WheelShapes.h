// The wheel as a list of exact shapes in millimetres, centre at the origin,
// y up: the filled runs of cells as annular sectors, the edges as rings of
// the line width, the cross-hair as two strokes. Every vector file (SVG,
// PDF, DXF, Gerber) is written from this one list.
//
// Rules the list follows:
// - A run of adjacent filled cells is one sector; a run that ends at cell n
//   and one that starts at cell 1 of the same track join across the
//   three-o'clock line into one sector (its start angle is then negative).
//   A track whose cells are all filled is one full annulus.
// - The cell angles are the renderer's single-precision edges; the sectors
//   keep their true angular width: the outline never widens them.
// - The bias moves each radial edge of a run outwards (negative: inwards) by
//   the bias as a distance measured square to the edge, so the edge stays a
//   straight line; on a circle of radius r the run grows by asin(bias / r) at
//   each end. A run that a negative bias closes at its inner radius is left
//   out and listed in Closed; a run a positive bias makes meet itself
//   becomes a full annulus. Open cells between two runs that a positive bias
//   makes meet at their inner radius are listed in Swallowed (they stay in
//   the runs' overlap: the file shows them as ink).
// - The outer edge's ring lies just inside the outer diameter and the hole's
//   ring just outside the hole, so the ink never crosses the wheel's edge or
//   reaches into the hole: the wheel is exactly OD across and its hole
//   exactly ID, whatever the line width. Rings between tracks are centred on
//   their circles. A circle shared by two tracks (or by a track and the outer
//   edge or the hole) is one ring.
// - The cross-hair is two strokes of the line width with square-cut ends,
//   each across the hole from edge to edge.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wheel/WheelDef.h"

namespace tarvex {

// One filled run of cells as an annular sector. The boundary: from the outer
// start corner counter-clockwise along the outer circle to the outer end
// corner, straight to the inner end corner, clockwise along the inner circle
// to the inner start corner, straight back. Angles in degrees from three
// o'clock, counter-clockwise; End > Start. With bias 0 the inner and outer
// angles are equal. A full annulus has Full set and no corners.
struct ShapeSector {
  int32_t Track = 0;
  int64_t FirstCell = 0;  // 1-based; for a run joined across cell n, FirstCell > LastCell
  int64_t LastCell = 0;
  double InnerRad = 0.0;
  double OuterRad = 0.0;
  double OuterStart = 0.0, OuterEnd = 0.0;
  double InnerStart = 0.0, InnerEnd = 0.0;
  bool Full = false;
};

// A circle of the wheel drawn as a ring of ink Width wide around the circle
// of radius Centre. Edge is the wheel circle it marks (the outer edge, a
// track edge or the hole's edge).
enum class RingKind { OuterEdge, TrackEdge, HoleEdge };
struct ShapeRing {
  RingKind Kind = RingKind::TrackEdge;
  double Edge = 0.0;
  double Centre = 0.0;
  double Width = 0.0;
};

// A straight stroke of ink Width wide with square-cut ends.
struct ShapeStroke {
  double X0 = 0.0, Y0 = 0.0, X1 = 0.0, Y1 = 0.0;
  double Width = 0.0;
};

// A run of cells that the bias closed (filled cells) or swallowed (open
// cells).
struct ClosedRun {
  int32_t Track = 0;
  int64_t FirstCell = 0;
  int64_t LastCell = 0;
};

struct ShapeOptions {
  // The line width in mm; negative: the default, the 3-pixel pen of the
  // full-size image, 3 / PixPerIn inches. 0 draws no rings and no cross-hair.
  double LineMm = -1.0;
  double BiasMm = 0.0;
};

struct WheelShapes {
  double SideMm = 0.0;      // OD: the square of the picture, centred on the origin
  double OuterRadMm = 0.0;  // OD / 2
  double HoleRadMm = 0.0;   // ID / 2
  double LineMm = 0.0;
  double BiasMm = 0.0;
  bool Negative = false;    // the square in ink, every shape cut out of it
  std::vector<ShapeSector> Runs;  // by track, then in angle order
  std::vector<ShapeRing> Rings;   // outermost first
  std::vector<ShapeStroke> CrossHair;  // vertical, then horizontal
  std::vector<ClosedRun> Closed;
  std::vector<ClosedRun> Swallowed;  // open runs a positive bias fills
  int64_t OpenRuns = 0;              // the open runs of the coded tracks
  std::string Title;  // the wheel's entries in one line
};

// The default line width in mm for a resolution: 3 pixels.
[[nodiscard]] double DefaultLineMm(int32_t pixPerIn);
// The widest line a wheel takes: the ring from the hole to the outer edge,
// (OD - ID) / 2. A wider line (the default of a very low resolution) is
// drawn this wide.
[[nodiscard]] double MaxLineMm(const WheelDef& def);

// The shapes of a validated wheel definition.
[[nodiscard]] WheelShapes MakeWheelShapes(const WheelDef& def, const ShapeOptions& options);

// Splits the arc from a0 to a1 degrees (either direction) into `pieces` equal
// parts of at most maxStep degrees each; writers use it so that no arc
// command spans more than a quarter turn.
[[nodiscard]] int ArcPieces(double a0, double a1, double maxStep = 90.0);

// A point at radius r and angle a degrees, with the cardinal angles exact.
struct PointMm {
  double X = 0.0, Y = 0.0;
};
[[nodiscard]] PointMm Polar(double r, double aDeg);

}  // namespace tarvex
