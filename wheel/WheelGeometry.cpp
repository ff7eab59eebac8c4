/*
 * Turns a wheel definition into radii, cell steps and cell strings in drawing order. Both public
 * builders share MakeGeometry and differ only in when the pixel fields are filled. Wheel-wide
 * radii come first, because each track's radii are stepped inward from them. The result copies the
 * strings, so later queries on a track do not need the definition.
 */
#include "wheel/WheelGeometry.h"

#include <cmath>

namespace tarvex {

// 360 / n rounded once to single precision (a detour through a wider
// quotient could round twice).
float CellStep(int32_t n) {
  if (n < 1) return 0.0f;
  const long double exact = 360.0L / n;
  float f = static_cast<float>(exact);
  float best = f;
  // The error is measured as f * n - 360, since that product fits the extended mantissa while 360
  // / n is already rounded. Either neighbouring float wins only if strictly closer.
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
float CellEdge(int32_t j, float step) {
  return static_cast<float>(static_cast<long double>(j) * step);
}

int64_t TrackGeometry::FilledLimit() const {
  if (Blank || Cells <= 0) return 0;
  const int64_t n = Cells;
  const int64_t len = static_cast<int64_t>(Pattern.size());
  // The smaller bound keeps every Pattern[j - 1] lookup inside the string when it is shorter than
  // the cell count.
  return n < len ? n : len;
}

std::vector<CellRun> TrackGeometry::FilledRuns() const {
  std::vector<CellRun> runs;
  const int64_t limit = FilledLimit();
  for (int64_t j = 1; j <= limit; ++j) {
    if (Pattern[static_cast<size_t>(j - 1)] != '1') continue;
    // For "0110" with 4 cells, cell 2 opens {2, 2} and cell 3 extends it to {2, 3}.
    if (!runs.empty() && runs.back().Last == j - 1) runs.back().Last = j;
    else runs.push_back({j, j});
  }
  return runs;
}

namespace {

WheelGeometry MakeGeometry(const WheelDef& def, bool image, int32_t side) {
  WheelGeometry g;
  g.WheelType = def.WheelType;
  g.NumTracks = def.NumTracks < 0 ? 0 : (def.NumTracks > kMaxTracks ? kMaxTracks : def.NumTracks);
  g.Negative = def.NegImage;
  g.Side = image && side > 0 ? side : 0;

  if (image) {
    g.OuterRad = (side - 4) / 2;
    const long double q =
        def.OuterDia != 0.0f ? static_cast<long double>(def.InnerDia) / def.OuterDia : 0.0L;
    g.HoleRad = RoundPixel(q * g.OuterRad);
    // Rounding can leave the innermost track off the hole: radii 298 and 149 with 4 tracks give
    // width 37, so track 4 ends at 150.
    g.TrackWidth = g.NumTracks > 0
                       ? RoundPixel(static_cast<long double>(g.OuterRad - g.HoleRad) / g.NumTracks)
                       : 0;
    g.CenterX = side / 2;
    g.CenterY = g.CenterX;
  }
  g.OuterRadMm = static_cast<double>(def.OuterDia) * kMmPerInch / 2;
  g.HoleRadMm = static_cast<double>(def.InnerDia) * kMmPerInch / 2;
  g.TrackWidthMm = g.NumTracks > 0 ? (g.OuterRadMm - g.HoleRadMm) / g.NumTracks : 0.0;

  const bool reversed = IsAbsoluteType(def.WheelType) && def.Direction == 1;
  for (int i = 1; i <= kMaxTracks; ++i) {
    TrackGeometry& t = g.Tracks[i];
    t.Number = i;
    // Tracks beyond the count keep the default Blank = true, so they yield no filled cells.
    if (i > g.NumTracks) continue;
    t.Blank = def.BlankTrack[i];
    t.Cells = def.TrackCells[i];
    t.Step = CellStep(t.Cells);
    // Multiplying from the outer radius makes track i's inner radius equal track i + 1's outer
    // one, without gaps.
    t.OuterRadPx = g.OuterRad - (i - 1) * g.TrackWidth;
    t.InnerRadPx = g.OuterRad - i * g.TrackWidth;
    t.OuterRadMm = g.OuterRadMm - (i - 1) * g.TrackWidthMm;
    t.InnerRadMm = g.OuterRadMm - i * g.TrackWidthMm;
    if (t.Blank) continue;
    t.Pattern = def.TrackData[i];
    // Reverses the whole string, not just the first Cells characters: "0010" becomes "0100".
    if (reversed) t.Pattern.assign(t.Pattern.rbegin(), t.Pattern.rend());
  }
  return g;
}

}  // namespace

WheelGeometry MakeWheelGeometry(const WheelDef& def, int32_t side) {
  // A negative side is treated like 0: millimetres only.
  return MakeGeometry(def, side > 0, side);
}

WheelGeometry MakeImageGeometry(const WheelDef& def, int32_t width) {
  return MakeGeometry(def, true, width);
}

}  // namespace tarvex
