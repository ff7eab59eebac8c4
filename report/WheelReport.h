// The wheel report: what the sensors of a wheel will read, worked out from a
// validated wheel definition and its resolution. Per track the radii, the
// cell sizes and the ink share as drawn in the full-size image (3-pixel pen)
// and as designed; per wheel the counts per turn, the reading direction, the
// warnings and the decode table. The text, CSV, JSON and C header forms are
// written from it (ReportFormats.h).
//
// Conventions:
// - Angles are degrees counter-clockwise from three o'clock, as the image is
//   seen from its printed side; the cell edges are the single-precision
//   angles the renderer draws (CellEdge).
// - The code read at a position has track t as bit t - 1: track 1, the
//   outermost, is the least significant bit. A blank track reads 0.
// - Positions and counts are numbered from 0; position p of a custom track
//   is character p + 1 of its string.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wheel/WheelDef.h"

namespace tarvex {

struct WheelGeometry;

// The pen of the full-size image, in pixels.
inline constexpr int32_t kReportPen = 3;
// A cell whose open or filled part at the inner edge of its track comes out
// narrower than this after the pen's widening gets a warning [pixels].
inline constexpr double kNarrowLimitPx = 2.0;
// A track whose drawn ink share is off its design by more than this gets a
// warning [percentage points].
inline constexpr double kInkShareLimit = 10.0;

struct TrackReport {
  int32_t Number = 0;      // 1 = outermost
  bool Blank = true;
  std::string Role;        // "code", "index", "I", "Q", "bit 0".. ("" for a blank track)
  int64_t Cells = 0;
  double PitchDeg = 0;     // one cell, the single-precision step
  double OuterMm = 0, InnerMm = 0, MiddleMm = 0, WidthMm = 0;
  int32_t OuterPx = 0, InnerPx = 0, WidthPx = 0;
  double MiddlePx = 0;     // (inner + outer) / 2, where the drawn ink share is measured
  // One cell's width along its arc at the inner and outer edge.
  double CellInnerMm = 0, CellOuterMm = 0, CellInnerPx = 0, CellOuterPx = 0;
  int64_t FilledCells = 0;
  int64_t FilledRuns = 0;  // runs of filled cells around the turn (a run through 0 degrees counts once)
  int64_t EdgesPerTurn = 0;  // changes between filled and open around the turn
  double InkDesigned = 0;  // percent of the turn, from the cell angles
  double InkDrawn = 0;     // percent of the middle circle that is ink in the image
  bool HaveDrawn = false;  // false without an image (side 0) or for a blank track
  // The narrowest open and filled part of a cell at the inner edge after the
  // pen's widening [pixels]; negative when the pen covers it whole. Only for
  // tracks with both filled and open cells.
  bool HaveParts = false;
  double NarrowOpenPx = 0, NarrowFilledPx = 0;
};

struct ReportWarning {
  std::string Kind;    // "narrow-cells", "ink-share", "seam", "repeated-code", "multi-bit-step"
  int32_t Track = 0;   // 0 for the whole wheel
  std::string Summary;  // a few words for a status line, lower case
  std::string Reason;   // what is wrong
  std::string Action;  // what to do
  // The positions concerned, in order ("repeated-code": the positions that
  // read Code; "multi-bit-step": p for the step from p to p + 1, the last
  // position stepping to 0; "seam": the counts whose step goes wrong).
  std::vector<int64_t> Positions;
  int64_t Code = -1;   // "repeated-code" only
};

// One position (absolute and custom codes) or one count (quadrature).
struct DecodeRow {
  int64_t Index = 0;
  double StartDeg = 0, EndDeg = 0;  // StartDeg < EndDeg
  std::string Bits;                 // per track, track 1 first: '1' filled, '0' open, '-' blank
  uint32_t Code = 0;                // sum of bit (t - 1) for every filled track t
  int64_t DecodesTo = -1;           // the position (quadrature: the phase 0..3), -1 for none
};

enum class CodeKind { None, Quadrature, Gray, Binary, Custom };

struct WheelReport {
  int32_t WheelType = 0;
  int32_t NumTracks = 0;
  double OuterDiaIn = 0, InnerDiaIn = 0;
  int32_t PixPerIn = 0;
  int32_t Side = 0;        // image side in pixels
  int32_t Pen = kReportPen;
  int32_t Direction = 0;
  bool Negative = false;
  int32_t OuterRadPx = 0, HoleRadPx = 0, TrackWidthPx = 0;
  double OuterRadMm = 0, HoleRadMm = 0, TrackWidthMm = 0;

  std::vector<TrackReport> Tracks;  // tracks 1..NumTracks

  CodeKind Kind = CodeKind::None;
  int32_t CodeBits = 0;             // bits of the code: NumTracks (absolute, custom, quadrature)
  int64_t Positions = 0;            // positions per turn (absolute, custom)
  double DegPerPosition = 0;

  // Quadrature (types 2 and 3).
  int64_t EnteredCount = 0;         // the count typed into row 1
  double Cycles = 0;                // I/Q cycles per turn: entered / 2
  int64_t EdgesI = 0, EdgesQ = 0;   // edges per turn on I and on Q (equal for an even count)
  int64_t CountsX4 = 0;             // counts per turn with x4 decoding: edges of I and Q together
  double DegPerCount = 0;
  int64_t StepsForward = 0, StepsBackward = 0, StepsInvalid = 0, StepsNone = 0;

  // Unencoded types: pulses and edges per turn of track 1.
  int64_t PulsesPerTurn = 0, EdgesPerTurn = 0;

  // The index track (types 1 and 3): its filled cell and what it lies against.
  bool HaveIndex = false;
  double IndexStartDeg = 0, IndexEndDeg = 0;
  std::string IndexAgainst;

  std::string DirectionText;        // which way the code counts up, seen from the printed side
  int32_t MinimumPixPerIn = 0;      // least resolution without a narrow-cell warning, 0 if none up to the size limit

  std::vector<ReportWarning> Warnings;
  std::vector<DecodeRow> Decode;
  // code -> position for Gray, binary and custom codes (2^CodeBits entries,
  // -1 for a code no position reads; a repeated code gives its first position).
  std::vector<int64_t> Lookup;
};

// The report of a definition that passed the entry rules. `withDrawn` false
// skips the drawn ink shares (and the ink-share warning), which the minimum
// resolution search does not need.
[[nodiscard]] WheelReport MakeWheelReport(const WheelDef& def, bool withDrawn = true);

// The drawn ink share of track i (percent of its middle circle), computed
// from the pixels the renderer lays down with the given pen in an image of
// the given side. Exposed for the tests; MakeWheelReport uses it.
[[nodiscard]] double DrawnInkShare(const WheelDef& def, int32_t side, int32_t pen, int32_t track);
// The same for every track of a wheel's geometry at once (index 1 ..
// kMaxTracks; 0 for blank tracks), the tracks of one cell count sharing
// their edge angles.
[[nodiscard]] std::vector<double> DrawnInkShares(const WheelGeometry& g, int32_t pen);

[[nodiscard]] const char* CodeKindName(CodeKind k);

// A warning about the full-size image's pixels ("narrow-cells", "ink-share"),
// which a vector file at true size does not share.
[[nodiscard]] bool IsImageWarning(const ReportWarning& w);

}  // namespace tarvex
