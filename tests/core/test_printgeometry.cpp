#include <gtest/gtest.h>

#include "render/PrintGeometry.h"

using namespace tarvex;

namespace {

struct PlacementCase {
  const char* name;
  int32_t dx, dy, pw, ph;
  float dia;
  int64_t w, h, x, y;
};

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

}  // namespace
