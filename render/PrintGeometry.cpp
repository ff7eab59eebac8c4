#include "render/PrintGeometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "wheel/NumParse.h"

namespace tarvex {

namespace {

// (area - size) / 2, truncating toward zero, without overflow for a
// saturated size.
int64_t CentredEdge(int32_t area, int64_t size) {
  const __int128 edge = (static_cast<__int128>(area) - size) / 2;
  return static_cast<int64_t>(edge);  // |edge| <= 2^62 + 2^30
}

}  // namespace

PrintPlacement ComputePrintPlacement(int32_t dx, int32_t dy, int32_t pw, int32_t ph, float dia) {
  PrintPlacement p;
  // The products are exact in long double, as for the image side.
  p.W = RoundHalfEven(static_cast<long double>(dx) * static_cast<long double>(dia));
  p.H = RoundHalfEven(static_cast<long double>(dy) * static_cast<long double>(dia));
  // A print image larger than the area gets a negative edge; the odd pixel
  // of the difference goes to the right or bottom margin.
  p.X = CentredEdge(pw, p.W);
  p.Y = CentredEdge(ph, p.H);
  return p;
}

}  // namespace tarvex

namespace tarvex {

namespace {

// Whole copies of `size` that fit into `avail`, `gap` between each two.
int64_t CopiesThatFit(int64_t avail, int64_t size, int64_t gap) {
  if (size <= 0 || size > avail) return 0;
  return 1 + (avail - size) / (size + gap);
}

// Millimetres as device dots, rounded up: for the least gaps.
int64_t MmToDotsUp(double mm, int32_t dpi) {
  return static_cast<int64_t>(std::ceil(static_cast<long double>(mm) * dpi / 25.4L));
}

std::string Fixed(double v, int decimals) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return std::string(buf, r.ptr);
}

// The marks block: two bars with their labels, one above the other, and the
// caption under them, laid out from (0, 0).
struct MarksBlock {
  int64_t W = 0, H = 0;
  std::vector<DotRect> Strokes;
  DotRect MetricBar, InchBar, MetricLabel, InchLabel, Caption;
};

DotRect Moved(DotRect r, int64_t dx, int64_t dy) { return {r.X + dx, r.Y + dy, r.W, r.H}; }

MarksBlock MakeMarksBlock(int32_t dx, int32_t dy, const MarkTextSizes& text) {
  MarksBlock b;
  const int64_t lwx = std::max<int64_t>(1, MmToDots(kStrokeMm, dx));
  const int64_t lwy = std::max<int64_t>(1, MmToDots(kStrokeMm, dy));
  const int64_t tickShort = MmToDots(1.5, dy), tickMid = MmToDots(2.5, dy),
                tickLong = MmToDots(3.5, dy);
  const int64_t barH = tickLong + lwy;
  const int64_t rowH = std::max(barH, text.LabelH);
  const int64_t rowGap = MmToDots(3.0, dy);
  const int64_t labelGap = MmToDots(2.0, dx);

  // One bar: ticks at the given offsets, standing on a baseline that runs
  // from the first tick's left edge to the last tick's right edge.
  auto bar = [&](int64_t top, int count, auto offset, auto height) {
    const int64_t base = top + (rowH - barH) / 2 + tickLong;  // top of the baseline
    for (int i = 0; i <= count; ++i) {
      const int64_t h = height(i);
      b.Strokes.push_back({offset(i), base - h, lwx, h});
    }
    const DotRect line{0, base, offset(count) + lwx, lwy};
    b.Strokes.push_back(line);
    return line;
  };
  b.MetricBar = bar(
      0, 50, [&](int i) { return MmToDots(i, dx); },
      [&](int i) { return i % 10 == 0 ? tickLong : i % 5 == 0 ? tickMid : tickShort; });
  b.InchBar = bar(
      rowH + rowGap, 20,
      [&](int i) { return RoundHalfEven(static_cast<long double>(i) * dx / 10); },
      [&](int i) { return i % 10 == 0 ? tickLong : i % 5 == 0 ? tickMid : tickShort; });
  const int64_t labelX = std::max(b.MetricBar.W, b.InchBar.W) + labelGap;
  b.MetricLabel = {labelX, (rowH - text.LabelH) / 2, text.LabelW, text.LabelH};
  b.InchLabel = Moved(b.MetricLabel, 0, rowH + rowGap);
  b.Caption = {0, 2 * (rowH + rowGap), text.CaptionW, text.CaptionH};
  b.W = std::max(labelX + text.LabelW, text.CaptionW);
  b.H = b.Caption.Y + text.CaptionH;
  return b;
}

// The marks block with its top-left corner at (left, top) of the sheet.
void PlaceMarks(PrintSheet& s, const MarksBlock& block, int64_t left, int64_t top) {
  for (const DotRect& r : block.Strokes) s.Strokes.push_back(Moved(r, left, top));
  s.MetricBar = Moved(block.MetricBar, left, top);
  s.InchBar = Moved(block.InchBar, left, top);
  s.MetricLabel = Moved(block.MetricLabel, left, top);
  s.InchLabel = Moved(block.InchLabel, left, top);
  s.Caption = Moved(block.Caption, left, top);
}

// Centre ticks on the four sides of every copy, mx and my long, their inner
// ends on the outer diameter: the wheel's edge, so that tick to tick is the
// diameter.
void AddCentreTicks(PrintSheet& s, int32_t dx, int32_t dy, int64_t mx, int64_t my) {
  const int64_t lwx = std::max<int64_t>(1, MmToDots(kStrokeMm, dx));
  const int64_t lwy = std::max<int64_t>(1, MmToDots(kStrokeMm, dy));
  for (const DotRect& w : s.Wheels) {
    const int64_t cx = w.X + (w.W - lwx) / 2, cy = w.Y + (w.H - lwy) / 2;
    s.Strokes.push_back({w.X - mx, cy, mx, lwy});
    s.Strokes.push_back({w.X + w.W, cy, mx, lwy});
    s.Strokes.push_back({cx, w.Y - my, lwx, my});
    s.Strokes.push_back({cx, w.Y + w.H, lwx, my});
  }
}

}  // namespace

int64_t MmToDots(double mm, int32_t dpi) {
  return RoundHalfEven(static_cast<long double>(mm) * dpi / 25.4L);
}

PrintSheet LayOutPrintSheet(int32_t dx, int32_t dy, int32_t pw, int32_t ph, float dia,
                            const PrintOptions& options, const MarkTextSizes& text) {
  PrintSheet s;
  s.Place = ComputePrintPlacement(dx, dy, pw, ph, dia);
  s.MarksWanted = options.ScaleMarks;
  const int64_t W = s.Place.W, H = s.Place.H;
  const DotRect alone{s.Place.X, s.Place.Y, W, H};
  if (dx <= 0 || dy <= 0 || W <= 0 || H <= 0 || pw <= 0 || ph <= 0) {
    s.Wheels = {alone};
    return s;
  }
  const int64_t gx = MmToDotsUp(kCopyGapMm, dx), gy = MmToDotsUp(kCopyGapMm, dy);
  const int64_t most = options.FillSheet ? INT64_MAX : 1;
  auto cap = [&](int64_t n) { return std::min(n, most); };

  // Copies in a grid of cols x rows with its top-left at (left, top).
  auto grid = [&](int64_t cols, int64_t rows, int64_t left, int64_t top) {
    s.Wheels.clear();
    for (int64_t r = 0; r < rows; ++r)
      for (int64_t c = 0; c < cols; ++c) s.Wheels.push_back({left + c * (W + gx), top + r * (H + gy), W, H});
  };
  auto span = [](int64_t n, int64_t size, int64_t gap) { return n * size + (n - 1) * gap; };

  if (options.ScaleMarks) {
    const MarksBlock block = MakeMarksBlock(dx, dy, text);
    const int64_t mx = MmToDots(kCentreTickMm, dx), my = MmToDots(kCentreTickMm, dy);
    // Below the copies: ticks above the first row, the block a gap under
    // the last row (the ticks under it lie in that gap).
    int64_t belowCols = cap(CopiesThatFit(pw - 2 * mx, W, gx));
    int64_t belowRows = cap(CopiesThatFit(ph - my - gy - block.H, H, gy));
    if (block.W > pw) belowCols = 0;
    // To their right, likewise.
    int64_t rightCols = cap(CopiesThatFit(pw - mx - gx - block.W, W, gx));
    int64_t rightRows = cap(CopiesThatFit(ph - 2 * my, H, gy));
    if (block.H > ph) rightRows = 0;
    const int64_t below = belowCols * belowRows, right = rightCols * rightRows;
    if (below > 0 || right > 0) {
      s.MarksShown = true;
      int64_t cols, rows, gridLeft, gridTop, blockLeft, blockTop;
      if (below >= right) {
        cols = belowCols, rows = belowRows;
        const int64_t gridW = span(cols, W, gx), gridH = span(rows, H, gy);
        const int64_t groupW = std::max(gridW + 2 * mx, block.W);
        const int64_t groupH = my + gridH + gy + block.H;
        const int64_t left = (pw - groupW) / 2, top = (ph - groupH) / 2;
        gridLeft = left + (groupW - gridW) / 2, gridTop = top + my;
        blockLeft = left + (groupW - block.W) / 2, blockTop = gridTop + gridH + gy;
      } else {
        cols = rightCols, rows = rightRows;
        const int64_t gridW = span(cols, W, gx), gridH = span(rows, H, gy);
        const int64_t groupW = mx + gridW + gx + block.W;
        const int64_t groupH = std::max(gridH + 2 * my, block.H);
        const int64_t left = (pw - groupW) / 2, top = (ph - groupH) / 2;
        gridLeft = left + mx, gridTop = top + (groupH - gridH) / 2;
        blockLeft = gridLeft + gridW + gx, blockTop = top + (groupH - block.H) / 2;
      }
      grid(cols, rows, gridLeft, gridTop);
      PlaceMarks(s, block, blockLeft, blockTop);
      AddCentreTicks(s, dx, dy, mx, my);
      return s;
    }
  }

  const int64_t cols = cap(CopiesThatFit(pw, W, gx)), rows = cap(CopiesThatFit(ph, H, gy));
  if (cols == 0 || rows == 0 || (cols == 1 && rows == 1)) {
    s.Wheels = {alone};
    return s;
  }
  grid(cols, rows, (pw - span(cols, W, gx)) / 2, (ph - span(rows, H, gy)) / 2);
  return s;
}

std::string PrintCaption(const char* wheelType, float outerDia, float innerDia, int32_t pixPerIn,
                         int32_t numTracks, int32_t dx, const std::string& date) {
  return std::string(wheelType) + ", OD " + Fixed(outerDia, 3) + " in (" +
         Fixed(outerDia * 25.4, 2) + " mm), ID " + Fixed(innerDia, 3) + " in (" +
         Fixed(innerDia * 25.4, 2) + " mm), " + std::to_string(pixPerIn) + " pixels/in at " +
         std::to_string(dx) + " dpi, " + std::to_string(numTracks) +
         (numTracks == 1 ? " track, " : " tracks, ") + date;
}

}  // namespace tarvex
