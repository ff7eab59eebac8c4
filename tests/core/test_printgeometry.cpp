/*
 * Checks where a wheel lands on a printed page, and the sheet that adds further copies and scale
 * marks. The placement tests compare size and position with worked numbers. The sheet tests lay
 * out fixed and random pages and pass most results to ExpectSoundSheet, which holds the rules for
 * any sheet: nothing overlaps, marks stay inside the area, and the bars have their true length.
 * When only one copy is laid out without marks, the sheet must agree with the plain placement,
 * even if the wheel overhangs the page.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>

#include "render/PrintGeometry.h"

using namespace tarvex;

namespace {

// Inputs are dots per inch on each axis, the area in dots and the diameter in inches; w, h, x and
// y are the expected size and corner in dots.
struct PlacementCase {
  const char* name;
  int32_t dx, dy, pw, ph;
  float dia;
  int64_t w, h, x, y;
};

// Size is resolution times diameter, and the corner is half the spare room, cut toward zero: (4800
// - 1200) / 2 = 1800, while -5 / 2 gives -2. In the saturated row the height is INT64_MIN, and 0 -
// INT64_MIN does not fit in 64 bits although its half, 2^62, does, so the halving must not
// overflow on the way.
TEST(ComputePrintPlacement, Cases) {
  const PlacementCase cases[] = {
      {"Centred600", 600, 600, 4800, 6360, 2.0f, 1200, 1200, 1800, 2580},
      {"UnequalResolutions", 1200, 600, 4800, 6360, 2.0f, 2400, 1200, 1200, 2580},
      {"TieRoundsUp", 300, 300, 1000, 1000, 0.125f, 38, 38, 481, 481},    // 37.5
      {"TieRoundsDown", 300, 300, 1000, 1000, 0.375f, 112, 112, 444, 444},  // 112.5
      {"OddMarginPositive", 600, 600, 1205, 1205, 2.0f, 1200, 1200, 2, 2},  // 5 / 2
      {"OddMarginNegative", 600, 600, 1195, 1195, 2.0f, 1200, 1200, -2, -2},  // -5 / 2
      {"LargerThanArea", 600, 600, 1000, 900, 4.0f, 2400, 2400, -700, -750},
      {"SinglePrecisionDiameter", 12000, 12000, 0, 0, 2.4f, 28800, 28800, -14400, -14400},
      {"ZeroResolution", 0, 0, 4800, 6360, 2.0f, 0, 0, 2400, 3180},
      {"Saturated", INT32_MAX, INT32_MIN, 0, 0, 3.0e38f, INT64_MAX, INT64_MIN,
       -(INT64_MAX / 2), -(INT64_MIN / 2)},
  };
  for (const auto& c : cases) {
    const PrintPlacement p = ComputePrintPlacement(c.dx, c.dy, c.pw, c.ph, c.dia);
    EXPECT_EQ(p.W, c.w) << c.name;
    EXPECT_EQ(p.H, c.h) << c.name;
    EXPECT_EQ(p.X, c.x) << c.name;
    EXPECT_EQ(p.Y, c.y) << c.name;
  }
}

// ---------------------------------------------------------------------------
// The sheet: copies and scale marks.

const MarkTextSizes kText{1900, 40, 130, 40};  // about what 7 pt measures at 600 dpi

// Touching the right or bottom edge still counts as inside, since X + W is the first dot past the
// rectangle.
bool Inside(const DotRect& r, int64_t pw, int64_t ph) {
  return r.X >= 0 && r.Y >= 0 && r.X + r.W <= pw && r.Y + r.H <= ph;
}

// Every mark inside the area and off every wheel; copies apart by the gap;
// the bars as long as they say.
void ExpectSoundSheet(const PrintSheet& s, int32_t dx, int32_t dy, int32_t pw, int32_t ph,
                      const std::string& name) {
  // The gap is a length on paper, so unequal resolutions give it a different number of dots on
  // each axis.
  const int64_t gx = MmToDots(kCopyGapMm, dx), gy = MmToDots(kCopyGapMm, dy);
  for (size_t i = 0; i < s.Wheels.size(); ++i) {
    EXPECT_EQ(s.Wheels[i].W, s.Place.W) << name;
    // A lone copy without marks may be larger than the area and is then centred with negative
    // corners, so it is exempt.
    if (s.Wheels.size() > 1 || s.MarksShown) {
      EXPECT_TRUE(Inside(s.Wheels[i], pw, ph)) << name;
    }
    for (size_t j = i + 1; j < s.Wheels.size(); ++j) {
      const DotRect& a = s.Wheels[i];
      // Grown by one dot less than the gap on every side, so copies exactly one gap apart pass.
      // Neighbours in a row share their Y range and are kept apart by X alone, and the other way
      // round in a column.
      const DotRect grown{a.X - gx + 1, a.Y - gy + 1, a.W + 2 * gx - 2, a.H + 2 * gy - 2};
      EXPECT_FALSE(grown.Intersects(s.Wheels[j])) << name << ": copies " << i << ", " << j;
    }
  }
  if (!s.MarksShown) {
    EXPECT_TRUE(s.Strokes.empty()) << name;
    return;
  }
  // The texts obey the same rules as the strokes, so they are checked in one list.
  std::vector<DotRect> marks = s.Strokes;
  marks.insert(marks.end(), {s.MetricLabel, s.InchLabel, s.Caption});
  for (const DotRect& m : marks) {
    EXPECT_TRUE(Inside(m, pw, ph)) << name << ": mark at " << m.X << "," << m.Y;
    for (const DotRect& w : s.Wheels)
      EXPECT_FALSE(m.Intersects(w)) << name << ": mark at " << m.X << "," << m.Y << " on a wheel";
  }
  // Four centre ticks a wheel, their inner ends on its edge.
  EXPECT_EQ(s.Strokes.size(), 51 + 1 + 21 + 1 + 4 * s.Wheels.size()) << name;
  // At a low resolution the stroke could round to no dots at all, hence the least width of 1. A
  // bar's width includes one stroke beyond its nominal length, so that is taken off before
  // comparing: at 600 dpi the inch bar must then measure 1200 dots.
  const int64_t lw = std::max<int64_t>(1, MmToDots(kStrokeMm, dx));
  EXPECT_EQ(s.MetricBar.W - lw, MmToDots(50, dx)) << name;
  EXPECT_EQ(s.InchBar.W - lw, 2 * static_cast<int64_t>(dx)) << name;
}

// The third option alone must not move anything either. The cases include a wheel larger than the
// area and a resolution of 0, which still yields one copy, of no size.
TEST(LayOutPrintSheet, PlainPrintIsTheOneCopyAsAlways) {
  for (const PrintOptions& o : {PrintOptions{}, PrintOptions{false, false, true}}) {
    for (auto [dx, dy, pw, ph, dia] : {std::tuple{600, 600, 4800, 6360, 2.0f},
                                       std::tuple{1200, 600, 4800, 6360, 2.0f},
                                       std::tuple{600, 600, 1000, 900, 4.0f},
                                       std::tuple{0, 0, 4800, 6360, 2.0f}}) {
      const PrintSheet s = LayOutPrintSheet(dx, dy, pw, ph, dia, o, kText);
      const PrintPlacement p = ComputePrintPlacement(dx, dy, pw, ph, dia);
      ASSERT_EQ(s.Wheels.size(), 1u);
      EXPECT_EQ(s.Wheels[0], (DotRect{p.X, p.Y, p.W, p.H}));
      EXPECT_TRUE(s.Strokes.empty());
      EXPECT_FALSE(s.MarksShown);
    }
  }
}

TEST(LayOutPrintSheet, AsManyAsFitTilesTheAreaCentred) {
  struct {
    const char* name;
    int32_t dx, dy, pw, ph;
    float dia;
    size_t cols, rows;
  } cases[] = {
      // A4 at 600 dpi: 3 x 1200 + 2 x 119 = 3838 <= 4792; 5 rows in 6851.
      {"2 in on A4", 600, 600, 4792, 6851, 2.0f, 3, 5},
      {"exactly two with the least gap", 600, 600, 2 * 1200 + 119, 1200, 2.0f, 2, 1},
      {"one dot short of two", 600, 600, 2 * 1200 + 118, 1200, 2.0f, 1, 1},
      {"unequal resolutions", 1200, 600, 4792 * 2, 6851, 2.0f, 3, 5},
      {"larger than the area", 600, 600, 1000, 900, 4.0f, 1, 1},
  };
  // In the first case a fourth column would need 4 x 1200 + 3 x 119 = 5157 dots of 4792, and a
  // sixth row 7795 of 6851.
  for (const auto& c : cases) {
    const PrintSheet s = LayOutPrintSheet(c.dx, c.dy, c.pw, c.ph, c.dia, {false, true, false}, kText);
    ASSERT_EQ(s.Wheels.size(), c.cols * c.rows) << c.name;
    ExpectSoundSheet(s, c.dx, c.dy, c.pw, c.ph, c.name);
    if (c.cols * c.rows == 1) {
      EXPECT_EQ(s.Wheels[0], (DotRect{s.Place.X, s.Place.Y, s.Place.W, s.Place.H})) << c.name;
      continue;
    }
    const DotRect& first = s.Wheels.front();
    const DotRect& last = s.Wheels.back();
    // The right margin, less one dot when the spare room is odd, must equal the left one. With 5
    // dots to spare the margins are 2 and 3, the same cut as the plain halving used for Y below.
    EXPECT_EQ(first.X, c.pw - (last.X + last.W) - ((c.pw - (last.X + last.W - first.X)) % 2)) << c.name;
    EXPECT_EQ(first.Y, (c.ph - (last.Y + last.H - first.Y)) / 2) << c.name;
  }
}

TEST(LayOutPrintSheet, ScaleMarksStayOffTheWheelsAndInsideTheArea) {
  struct {
    const char* name;
    int32_t dx, dy, pw, ph;
    float dia;
    bool fill;
    size_t copies;
  } cases[] = {
      {"2 in, one copy, A4 600", 600, 600, 4792, 6851, 2.0f, false, 1},
      {"2 in, fill, A4 600", 600, 600, 4792, 6851, 2.0f, true, 12},  // a row gives way
      {"2 in, fill, A4 1200", 1200, 1200, 9584, 13702, 2.0f, true, 12},
      {"1 in, fill, A4 300", 300, 300, 2396, 3425, 1.0f, true, 48},
      {"unequal 1200 x 600", 1200, 600, 9584, 6851, 2.0f, true, 12},
      {"7 in on A4", 600, 600, 4792, 6851, 7.0f, true, 1},
      // Too tall for the block below, room to the right: a landscape sheet.
      {"6 in on landscape A4", 600, 600, 6851, 4792, 6.0f, false, 1},
      {"2400 dpi", 2400, 2400, 19168, 27404, 3.0f, true, 6},
  };
  for (const auto& c : cases) {
    const PrintSheet s = LayOutPrintSheet(c.dx, c.dy, c.pw, c.ph, c.dia, {true, c.fill, false}, kText);
    // Required before the general check, which returns early and proves little when no marks are
    // shown. With fill on, copies are given up to make room: 2 in on A4 drops from 5 rows to 4, so
    // 3 x 4 = 12.
    EXPECT_TRUE(s.MarksShown) << c.name;
    EXPECT_EQ(s.Wheels.size(), c.copies) << c.name;
    ExpectSoundSheet(s, c.dx, c.dy, c.pw, c.ph, c.name);
  }
}

TEST(LayOutPrintSheet, NoRoomLeavesTheMarksOut) {
  // 7.5 in on A4 portrait at 600 dpi: 4500 of 4792 dots wide, no room to
  // the right, and under it 6851 - 4500 leaves too little for the block
  // only when the block is tall: a caption of 3000 dots cannot fit.
  const MarkTextSizes tall{1900, 3000, 130, 40};
  for (bool fill : {false, true}) {
    const PrintSheet s = LayOutPrintSheet(600, 600, 4792, 6851, 7.5f, {true, fill, false}, tall);
    // Wanted stays true while shown is false, so a caller can tell marks that found no room from
    // marks nobody asked for.
    EXPECT_TRUE(s.MarksWanted);
    EXPECT_FALSE(s.MarksShown);
    ASSERT_EQ(s.Wheels.size(), 1u);
    EXPECT_EQ(s.Wheels[0], (DotRect{s.Place.X, s.Place.Y, s.Place.W, s.Place.H}));
    EXPECT_TRUE(s.Strokes.empty());
  }
  // Larger than the area, and nonsense from a printer: the one copy, no marks.
  for (auto [dx, dy, pw, ph] : {std::tuple{600, 600, 1000, 900}, std::tuple{0, 600, 4792, 6851},
                                std::tuple{600, 600, 0, 0}, std::tuple{INT32_MAX, INT32_MAX, 10, 10}}) {
    // Filling is on, yet the count must stay at one: with dx = 0 the wheel has no width, so any
    // number would fit across, and INT32_MAX dpi times 4 in exceeds 32 bits.
    const PrintSheet s = LayOutPrintSheet(dx, dy, pw, ph, 4.0f, {true, true, false}, kText);
    EXPECT_FALSE(s.MarksShown);
    EXPECT_EQ(s.Wheels.size(), 1u);
  }
}

// Random pages, resolutions and diameters keep every promise of the sheet.
TEST(LayOutPrintSheet, RandomSheetsAreSound) {
  std::mt19937 rng(5);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int i = 0; i < 2000; ++i) {
    // Three sheets in four have equal resolutions; the rest draw the second one separately.
    const int32_t dx = pick(72, 2400), dy = pick(0, 3) ? dx : pick(72, 2400);
    // Areas run from nothing to 12 in a side and diameters from 0.10 to 12.00 in, so empty pages
    // and oversized wheels turn up as well.
    const int32_t pw = pick(0, 12 * dx), ph = pick(0, 12 * dy);
    const float dia = static_cast<float>(pick(10, 1200)) / 100.0f;
    const PrintOptions o{pick(0, 1) == 1, pick(0, 1) == 1, false};
    const MarkTextSizes t{pick(0, 4 * dx), pick(0, dy / 4), pick(0, dx / 2), pick(0, dy / 4)};
    const PrintSheet s = LayOutPrintSheet(dx, dy, pw, ph, dia, o, t);
    const std::string name = std::to_string(dx) + "x" + std::to_string(dy) + " area " +
                             std::to_string(pw) + "x" + std::to_string(ph) + " dia " +
                             std::to_string(dia);
    ASSERT_FALSE(s.Wheels.empty()) << name;
    if (!o.FillSheet) {
      EXPECT_EQ(s.Wheels.size(), 1u) << name;
    }
    ExpectSoundSheet(s, dx, dy, pw, ph, name);
    // One broken rule tends to fail on many sheets; stopping here leaves the first one's name in
    // the output.
    if (::testing::Test::HasFailure()) return;
  }
}

// Inches get three decimals and millimetres two, and a single track drops the plural. 25.4 is
// stored slightly low in binary, so 0.125 in comes to just under 3.175 mm and prints as 3.17.
TEST(PrintCaption, NamesTheWheelInOneLine) {
  EXPECT_EQ(PrintCaption("Absolute Postion Gray Code", 2.0f, 0.5f, 1200, 8, 600, "2026-12-21"),
            "Absolute Postion Gray Code, OD 2.000 in (50.80 mm), ID 0.500 in (12.70 mm), "
            "1200 pixels/in at 600 dpi, 8 tracks, 2026-12-21");
  EXPECT_EQ(PrintCaption("Unencoded", 1.25f, 0.125f, 300, 1, 300, "d"),
            "Unencoded, OD 1.250 in (31.75 mm), ID 0.125 in (3.17 mm), 300 pixels/in at 300 dpi, "
            "1 track, d");
}

}  // namespace
