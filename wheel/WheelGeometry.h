// The wheel's geometry: radii, track width, centre, the cell strings as drawn
// and the cell angles, computed once from a wheel definition. The renderer
// draws from it, and the vector files and the wheel report read it, so that
// every output of one wheel agrees to the last rounding.
//
// Two scales live side by side:
// - pixels, for an image of a given side (what the BMP, preview and print
//   image draw), rounded as the renderer rounds: ties to even at extended
//   precision;
// - millimetres, exact from the diameters themselves and not from any pixel
//   grid: outer radius OD / 2, hole radius ID / 2, tracks of equal width
//   (OD - ID) / 2 / n, track 1 outermost.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "wheel/WheelDef.h"

namespace tarvex {

inline constexpr double kMmPerInch = 25.4;

// Nearest integer, ties to even, at extended precision, as every pixel
// position of the wheel is rounded. Values beyond the 32-bit range (only
// from a definition the entry rules refuse) give 0.
[[nodiscard]] inline int32_t RoundPixel(long double v) {
#if defined(__x86_64__) || defined(__i386__)
  // The x87 store rounds in the current mode (nearest, ties to even) as
  // rint does; a cast would switch the mode to truncation and back, which
  // stalls the pipeline in the drawing's inner loops.
  if (!(v > -4e18L && v < 4e18L)) return 0;  // NaN too
  long long i;
  __asm__("fistpll %0" : "=m"(i) : "t"(v) : "st");
  return i >= -2147483648LL && i <= 2147483647LL ? static_cast<int32_t>(i) : 0;
#else
  const long double r = std::rint(v);  // the default mode: nearest, ties to even
  if (!(r >= -2147483648.0L && r <= 2147483647.0L)) return 0;
  return static_cast<int32_t>(r);
#endif
}

// The cell angles of a track of n cells (n >= 1), in degrees counter-clockwise
// from three o'clock: the step 360 / n rounded once to single precision, and
// edge j (the start edge of cell j + 1, the end edge of cell j) j * step
// formed exactly, then rounded to single precision.
[[nodiscard]] float CellStep(int32_t n);
[[nodiscard]] float CellEdge(int32_t j, float step);

// A run of consecutive filled cells of one track: cells First..Last (1-based,
// First <= Last), from edge First - 1 to edge Last.
struct CellRun {
  int64_t First = 0;
  int64_t Last = 0;
};

struct TrackGeometry {
  int32_t Number = 0;     // 1..8, 1 the outermost
  bool Blank = true;      // no cells drawn: a "No Code" row (or a track beyond the count)
  int32_t Cells = 0;      // n, the cell count
  std::string Pattern;    // the cell string as drawn: reversed for the absolute types with "Incr CCW"
  float Step = 0.0f;      // CellStep(n), 0 when n < 1

  // Pixels; 0 for a geometry without an image side.
  int32_t OuterRadPx = 0;
  int32_t InnerRadPx = 0;
  // Millimetres, exact.
  double OuterRadMm = 0.0;
  double InnerRadMm = 0.0;

  // How many leading characters of Pattern can be filled cells: the cell
  // count or the string's length, whichever is smaller (0 for a blank track).
  [[nodiscard]] int64_t FilledLimit() const;
  // Cell j (1-based) is filled.
  [[nodiscard]] bool Filled(int64_t j) const {
    return !Blank && j >= 1 && j <= FilledLimit() && Pattern[static_cast<size_t>(j - 1)] == '1';
  }
  // Edge j in degrees (0 <= j <= n): CellEdge(j, Step).
  [[nodiscard]] float Edge(int64_t j) const { return CellEdge(static_cast<int32_t>(j), Step); }
  // The filled runs in cell order; a run never wraps past cell n (a run that
  // ends at cell n and one that starts at cell 1 are listed apart).
  [[nodiscard]] std::vector<CellRun> FilledRuns() const;
  // Calls f(startAngle, endAngle) for every filled cell in cell order.
  template <class F>
  void ForEachFilledCell(F&& f) const {
    const int64_t limit = FilledLimit();
    for (int64_t j = 1; j <= limit; ++j)
      if (Pattern[static_cast<size_t>(j - 1)] == '1') f(Edge(j - 1), Edge(j));
  }
};

struct WheelGeometry {
  int32_t WheelType = 0;
  int32_t NumTracks = 0;    // clamped to 0..8
  bool Negative = false;    // ink and paper swapped
  int32_t Side = 0;         // the image side in pixels, 0 when none was given

  // Pixels (0 without an image side).
  int32_t OuterRad = 0;     // (W - 4) / 2
  int32_t HoleRad = 0;      // round(InnerDia / OuterDia * OuterRad)
  int32_t TrackWidth = 0;   // round((OuterRad - HoleRad) / NumTracks)
  int32_t CenterX = 0;      // W / 2
  int32_t CenterY = 0;

  // Millimetres, exact.
  double OuterRadMm = 0.0;  // OD / 2
  double HoleRadMm = 0.0;   // ID / 2
  double TrackWidthMm = 0.0;

  // Indexed by track number 1..8; index 0 is unused.
  std::array<TrackGeometry, kMaxTracks + 1> Tracks{};
};

// The geometry of a wheel definition (one that passed the entry rules; any
// other still gives a safe, if meaningless, geometry) for an image of side
// `side` pixels, or for no image (side 0: the pixel fields stay 0).
[[nodiscard]] WheelGeometry MakeWheelGeometry(const WheelDef& def, int32_t side = 0);

// The same for an image `width` pixels wide, as the renderer draws it: the
// pixel fields by the same formulas for every width, 0 included (an empty
// image has no pixels to draw, yet its radii are defined: OuterRad is -2).
[[nodiscard]] WheelGeometry MakeImageGeometry(const WheelDef& def, int32_t width);

}  // namespace tarvex
