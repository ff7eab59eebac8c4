// The printed page: where the print image goes on the printable area, and
// the sheet of several copies with its scale marks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvex {

struct PrintPlacement {
  int64_t W = 0, H = 0;  // print image: DX x dia and DY x dia, ties to even
  int64_t X = 0, Y = 0;  // top-left on the printable area: (PW - W) / 2,
                         // (PH - H) / 2, truncating towards zero
};

// dx, dy: printer resolution in dots per inch; pw, ph: printable area in
// device pixels; dia: the outer diameter in inches.
[[nodiscard]] PrintPlacement ComputePrintPlacement(int32_t dx, int32_t dy, int32_t pw,
                                                   int32_t ph, float dia);


// What the user asked of the sheet, beside the wheel itself.
struct PrintOptions {
  bool ScaleMarks = false;  // bars, centre ticks and a caption beside the wheel
  bool FillSheet = false;   // as many copies as fit, instead of one
  bool Mirror = false;      // each wheel flipped left to right (the back of a film)
  bool operator==(const PrintOptions&) const = default;
};

// A rectangle of device dots on the printable area: left, top, width, height.
struct DotRect {
  int64_t X = 0, Y = 0, W = 0, H = 0;
  bool operator==(const DotRect&) const = default;
  bool Intersects(const DotRect& o) const {
    return X < o.X + o.W && o.X < X + W && Y < o.Y + o.H && o.Y < Y + H;
  }
};

// Sizes of the texts of the scale marks on the printer, in device dots, as
// the painter measures them in its font.
struct MarkTextSizes {
  int64_t CaptionW = 0, CaptionH = 0;  // the one-line caption
  int64_t LabelW = 0, LabelH = 0;      // the wider of the bar labels "50 mm" and "2 in"
};

// The page as it prints: where each copy of the wheel goes, and the scale
// marks as black rectangles and text boxes. Every mark lies outside every
// wheel and inside the printable area.
struct PrintSheet {
  PrintPlacement Place;         // the one copy of a plain print, as it always was
  std::vector<DotRect> Wheels;  // each copy, Place.W x Place.H, row by row
  bool MarksWanted = false;     // asked for in the options
  bool MarksShown = false;      // and there was room for them
  std::vector<DotRect> Strokes; // the bars, their ticks and the centre ticks
  DotRect MetricBar, InchBar;   // the two bars' baselines, from the first
                                // tick's left edge to the last tick's right edge
  DotRect MetricLabel, InchLabel, Caption;  // text boxes
};

// Lengths of the marks, in millimetres.
inline constexpr double kCopyGapMm = 5.0;      // at least this between copies
inline constexpr double kCentreTickMm = 2.0;   // centre ticks, outward from the wheel's edge
inline constexpr double kStrokeMm = 0.1;       // thickness of every stroke (at least one dot)

// Lays out one page: printer resolution dx, dy (dots per inch), printable
// area pw x ph (device dots), outer diameter dia (inches). One copy is where
// ComputePrintPlacement puts it (also when it is larger than the area);
// FillSheet tiles as many copies as fit whole with a gap of at least
// kCopyGapMm, the grid centred. ScaleMarks adds the marks below the copies,
// or to their right, and shrinks the grid when needed; where not even one
// whole copy leaves room for them, they are left out (MarksShown false).
[[nodiscard]] PrintSheet LayOutPrintSheet(int32_t dx, int32_t dy, int32_t pw, int32_t ph,
                                          float dia, const PrintOptions& options,
                                          const MarkTextSizes& text);

// Millimetres as device dots at dpi, rounded to the nearest, ties to even.
[[nodiscard]] int64_t MmToDots(double mm, int32_t dpi);

// The caption line: wheel type, outer and inner diameter, resolution, track
// count and the date given (as printed, e.g. "2026-12-21").
[[nodiscard]] std::string PrintCaption(const char* wheelType, float outerDia, float innerDia,
                                       int32_t pixPerIn, int32_t numTracks, int32_t dx,
                                       const std::string& date);

}  // namespace tarvex
