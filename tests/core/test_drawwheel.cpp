// The renderer: its geometry, cell angles and direction rules, and the
// drawn picture read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "render/MonoImage.h"
#include "render/uDrawWheel.h"
#include "wheel/WheelDef.h"

using tarvex::Color;
using tarvex::MonoImage;
using tarvex::TDrawWheel;
using tarvex::TPolarPoint;
using tarvex::WheelDef;

namespace {

WheelDef Wheel(int type, std::initializer_list<std::string> tracks, float od = 2.0f,
               float id = 0.5f) {
  WheelDef d;
  d.WheelType = type;
  d.OuterDia = od;
  d.InnerDia = id;
  d.PixPerIn = 576;
  int i = 0;
  for (const std::string& s : tracks) {
    ++i;
    d.TrackData[i] = s;
    d.TrackCells[i] = static_cast<int32_t>(s.size());
  }
  d.NumTracks = i;
  return d;
}

std::string GrayTrack(int n, int t) {
  std::string s;
  for (int v = 0; v < (1 << n); ++v) s += ((v ^ (v >> 1)) >> (t - 1)) & 1 ? '1' : '0';
  return s;
}

WheelDef GrayWheel(int n) {
  WheelDef d = Wheel(tarvex::wtGray, {});
  d.NumTracks = n;
  for (int t = 1; t <= n; ++t) {
    d.TrackData[t] = GrayTrack(n, t);
    d.TrackCells[t] = 1 << n;
  }
  return d;
}

// Track i of an n-track binary wheel: 2^(n+1-i) cells, 0101...
WheelDef BinaryWheel(int n) {
  WheelDef d = Wheel(tarvex::wtBinary, {});
  d.NumTracks = n;
  for (int t = 1; t <= n; ++t) {
    const int cells = 1 << (n + 1 - t);
    d.TrackCells[t] = cells;
    d.TrackData[t].clear();
    for (int j = 1; j <= cells; ++j) d.TrackData[t] += j % 2 ? '0' : '1';
  }
  return d;
}

MonoImage Draw(const WheelDef& d, int side, int pen, TDrawWheel* out = nullptr) {
  MonoImage img;
  EXPECT_TRUE(img.Resize(side, side));
  TDrawWheel w(d);
  w.Draw(img, pen);
  if (out) {
    out->OuterRad = w.OuterRad;
    out->HoleRad = w.HoleRad;
    out->CenterX = w.CenterX;
    out->CenterY = w.CenterY;
    out->TrackWidth = w.TrackWidth;
  }
  return img;
}

// The pixel at radius r and angle a (degrees) from the centre of the image.
Color At(const MonoImage& img, double r, double a) {
  const int c = img.Width() / 2;
  const double rad = a * M_PI / 180;
  return img.Pixel(c + static_cast<int>(std::lround(std::cos(rad) * r)),
                   c - static_cast<int>(std::lround(std::sin(rad) * r)));
}

}  // namespace

TEST(DrawWheel, PreviewGeometryOfTheFourCellWheel) {
  const WheelDef d = Wheel(tarvex::wtUnencoded, {"0101"});
  TDrawWheel w(d);
  MonoImage img;
  ASSERT_TRUE(img.Resize(1152, 1152));
  w.Draw(img, 3);
  EXPECT_EQ(w.OuterRad, 574);
  EXPECT_EQ(w.HoleRad, 144);  // 143.5 to the even 144
  EXPECT_EQ(w.TrackWidth, 430);
  EXPECT_EQ(w.CenterX, 576);
  EXPECT_EQ(w.CenterY, 576);
  EXPECT_EQ(w.InkColor, Color::Black);

  const float step = TDrawWheel::CellStep(4);
  struct {
    int radius;
    double angle;
    int x, y;
  } points[] = {
      {144, TDrawWheel::CellEdge(1, step), 576, 432}, {574, TDrawWheel::CellEdge(1, step), 576, 2},
      {144, TDrawWheel::CellEdge(2, step), 432, 576}, {574, TDrawWheel::CellEdge(2, step), 2, 576},
      {359, 135.0, 322, 322},                          // seed of cell 2
      {144, TDrawWheel::CellEdge(3, step), 576, 720}, {574, TDrawWheel::CellEdge(3, step), 576, 1150},
      {144, TDrawWheel::CellEdge(4, step), 720, 576}, {574, TDrawWheel::CellEdge(4, step), 1150, 576},
      {359, 315.0, 830, 830},                          // seed of cell 4
  };
  for (const auto& p : points) {
    TPolarPoint pp;
    pp.Radius = p.radius;
    pp.Angle = p.angle;
    w.PolarToXY(pp);
    EXPECT_EQ(pp.X, p.x) << p.radius << " at " << p.angle;
    EXPECT_EQ(pp.Y, p.y) << p.radius << " at " << p.angle;
  }
  // Upper-left and lower-right quarters black, the others white, hole white.
  for (double a = 5; a < 360; a += 10) {
    const Color want = (a > 90 && a < 180) || a > 270 ? Color::Black : Color::White;
    for (double r : {160.0, 359.0, 560.0}) EXPECT_EQ(At(img, r, a), want) << r << " at " << a;
    EXPECT_EQ(At(img, 100, a + 2), Color::White) << "hole at " << a;
  }
  EXPECT_EQ(img.Pixel(576, 576), Color::Black);  // the cross-hair
  EXPECT_EQ(img.Pixel(0, 0), Color::White);
}

TEST(DrawWheel, FourTracksShareTheirEdges) {
  const WheelDef d = Wheel(tarvex::wtUnencoded, {"0101", "0101", "0101", "0101"});
  TDrawWheel w(d);
  MonoImage img;
  ASSERT_TRUE(img.Resize(1152, 1152));
  w.Draw(img, 3);
  EXPECT_EQ(w.TrackWidth, 108);  // 107.5 to the even 108
  const int edges[] = {574, 466, 358, 250, 142};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w.OuterRad - i * w.TrackWidth, edges[i]);
  // The innermost edge at 142 lies inside the hole circle at 144 and is
  // painted over: open cells show white between 135 and 141.
  for (int r = 120; r <= 141; ++r) EXPECT_EQ(At(img, r, 45), Color::White) << r;
}

TEST(DrawWheel, CellAnglesAreSinglePrecision) {
  EXPECT_EQ(TDrawWheel::CellStep(7), 51.428569793701171875f);
  EXPECT_EQ(TDrawWheel::CellEdge(7, TDrawWheel::CellStep(7)), 360.0f);
  EXPECT_EQ(TDrawWheel::CellStep(1), 360.0f);
  for (int n : {3, 7, 11, 256, 1000, 90000}) {  // the step is 360/n correctly rounded
    const float s = TDrawWheel::CellStep(n);
    const long double err = std::fabs(static_cast<long double>(s) * n - 360.0L);
    EXPECT_LE(err, std::fabs(static_cast<long double>(std::nextafter(s, 0.0f)) * n - 360.0L));
    EXPECT_LE(err, std::fabs(static_cast<long double>(std::nextafter(s, 1e9f)) * n - 360.0L));
  }
  EXPECT_DOUBLE_EQ(TDrawWheel::DegToRad(180), M_PI);
}

TEST(DrawWheel, NegativeIsTheExactInverse) {
  for (int pen : {3, 18}) {
    WheelDef d = Wheel(tarvex::wtCustom, {"0110100", "1", "", "10"});
    d.BlankTrack[3] = true;
    const MonoImage normal = Draw(d, 1152, pen);
    d.NegImage = true;
    const MonoImage negative = Draw(d, 1152, pen);
    ASSERT_EQ(normal.ByteCount(), negative.ByteCount());
    size_t differ = 0;
    for (size_t i = 0; i < normal.ByteCount(); ++i)
      differ += (normal.Bits()[i] ^ negative.Bits()[i]) != 0xFF;
    EXPECT_EQ(differ, 0u) << "pen " << pen;
  }
}

TEST(DrawWheel, OneFilledCellFillsTheWholeRing) {
  const MonoImage img = Draw(Wheel(tarvex::wtCustom, {"1"}), 1152, 3);
  for (double a = 0; a < 360; a += 0.5) ASSERT_EQ(At(img, 300, a), Color::Black) << a;
  EXPECT_EQ(At(img, 100, 45), Color::White);  // the hole
}

TEST(DrawWheel, BinaryDirectionHalves) {
  // Direction 0: track 2 is 01, its filled cell the lower half; "Incr CCW"
  // reverses it to 10, the upper half. Track 1 0101 becomes 1010.
  for (int dir : {0, 1}) {
    WheelDef d = BinaryWheel(2);
    d.Direction = dir;
    TDrawWheel w(d);
    const MonoImage img = Draw(d, 1152, 3, &w);
    const double mid2 = w.OuterRad - 1.5 * w.TrackWidth, mid1 = w.OuterRad - 0.5 * w.TrackWidth;
    for (double a = 5; a < 360; a += 10) {  // never on an edge
      const bool lower = a > 180;
      EXPECT_EQ(At(img, mid2, a), lower == (dir == 0) ? Color::Black : Color::White) << dir << " " << a;
      const bool q2or4 = (a > 90 && a < 180) || a > 270;
      EXPECT_EQ(At(img, mid1, a), q2or4 == (dir == 0) ? Color::Black : Color::White) << dir << " " << a;
    }
  }
}

TEST(DrawWheel, OnlyTheAbsoluteTypesAreReversed) {
  for (int type : {tarvex::wtUnencoded, tarvex::wtIndex, tarvex::wtQuad, tarvex::wtCustom}) {
    WheelDef d = Wheel(type, {"0011101", "10"});
    const MonoImage cw = Draw(d, 400, 3);
    d.Direction = 1;
    const MonoImage ccw = Draw(d, 400, 3);
    EXPECT_EQ(0, std::memcmp(cw.Bits(), ccw.Bits(), cw.ByteCount())) << "type " << type;
  }
}

TEST(DrawWheel, BlankTrackBetweenCodedTracksStaysPaper) {
  WheelDef d = Wheel(tarvex::wtCustom, {"1", "1", "1"});
  d.BlankTrack[2] = true;
  TDrawWheel w(d);
  const MonoImage img = Draw(d, 1152, 3, &w);
  const int rOut2 = w.OuterRad - w.TrackWidth, rIn2 = w.OuterRad - 2 * w.TrackWidth;
  for (double a = 0; a < 360; a += 3) {
    for (int r = rIn2 + 3; r <= rOut2 - 3; r += 5) ASSERT_EQ(At(img, r, a), Color::White) << r << " " << a;
    EXPECT_EQ(At(img, w.OuterRad - 0.5 * w.TrackWidth, a), Color::Black);
    EXPECT_EQ(At(img, w.OuterRad - 2.5 * w.TrackWidth, a), Color::Black);
  }
}

TEST(DrawWheel, WidePenIsClippedAtTheImageEdge) {
  WheelDef d = Wheel(tarvex::wtUnencoded, {"0101"});
  d.NegImage = true;
  const MonoImage img = Draw(d, 1152, 18);
  // The outline of the outer circle, 574 +- 9 around 576, reaches column 0.
  EXPECT_EQ(img.Pixel(0, 576), Color::White);
  EXPECT_EQ(img.Pixel(1151, 576), Color::White);
  EXPECT_EQ(img.Pixel(576, 0), Color::White);
  EXPECT_EQ(img.Pixel(0, 0), Color::Black);  // paper of the negative
}

TEST(DrawWheel, EmptyImageDrawsNothing) {
  MonoImage img;
  ASSERT_TRUE(img.Resize(0, 0));
  const WheelDef d = GrayWheel(8);
  TDrawWheel w(d);
  w.Draw(img, 3);
  EXPECT_EQ(img.ByteCount(), 0u);
  EXPECT_EQ(w.OuterRad, -2);
}

// Definitions the entry rules would refuse still draw without a crash.
TEST(DrawWheel, OddDefinitionsAreSafe) {
  WheelDef d = Wheel(tarvex::wtCustom, {"1x1", "1"});
  d.TrackCells[1] = 1000000;  // far more cells than characters
  d.TrackCells[2] = 0;
  (void)Draw(d, 300, 3);
  d.NumTracks = 0;
  (void)Draw(d, 300, 3);
  d.NumTracks = 99;
  d.OuterDia = 0;
  (void)Draw(d, 300, 3);
}

// Reading every track along the radius at the middle of each position gives
// the position back: Gray and binary wheels, several sizes, both directions.
TEST(DrawWheel, AbsoluteWheelsDecodeToTheirPosition) {
  struct Case {
    int type, tracks, side;
  } cases[] = {
      {tarvex::wtGray, 1, 600},   {tarvex::wtGray, 3, 1152},   {tarvex::wtGray, 5, 2400},
      {tarvex::wtGray, 8, 6000},  {tarvex::wtBinary, 2, 600},  {tarvex::wtBinary, 4, 1152},
      {tarvex::wtBinary, 7, 4000},
  };
  for (const Case& c : cases) {
    for (int dir : {0, 1}) {
      WheelDef d = c.type == tarvex::wtGray ? GrayWheel(c.tracks) : BinaryWheel(c.tracks);
      d.Direction = dir;
      TDrawWheel w(d);
      const MonoImage img = Draw(d, c.side, 3, &w);
      const int positions = 1 << c.tracks;
      for (int v = 0; v < positions; ++v) {
        double a = (v + 0.5) * 360.0 / positions;
        if (dir == 1) a = 360.0 - a;  // counting the other way round
        int code = 0;
        for (int t = 1; t <= c.tracks; ++t) {
          const double r = w.OuterRad - (t - 0.5) * w.TrackWidth;
          if (At(img, r, a) == Color::Black) code |= 1 << (t - 1);
        }
        int value = code;
        if (c.type == tarvex::wtGray)
          for (int s = code >> 1; s; s >>= 1) value ^= s;
        ASSERT_EQ(value, v) << (c.type == tarvex::wtGray ? "Gray " : "binary ") << c.tracks
                            << " tracks, side " << c.side << ", direction " << dir;
      }
    }
  }
}

// Thin pens must close every cell: no fill may leak out of the wheel or
// into an open cell.
TEST(DrawWheel, NoFillLeaksWithThinPens) {
  for (int pen : {1, 2, 3}) {
    for (int n : {5, 37, 256}) {
      std::string cells;
      for (int j = 0; j < n; ++j) cells += j % 3 == 1 ? '0' : '1';
      const WheelDef d = Wheel(tarvex::wtCustom, {cells, cells});
      TDrawWheel w(d);
      const MonoImage img = Draw(d, 1000, pen, &w);
      const int c = 500;
      for (int y = 0; y < 1000; y += 3)
        for (int x = 0; x < 1000; x += 3) {
          const double r = std::hypot(x - c, y - c);
          if (r > w.OuterRad + pen / 2.0 + 1.5) {
            ASSERT_EQ(img.Pixel(x, y), Color::White) << "pen " << pen << " n " << n << " at " << x << "," << y;
          }
        }
      // The middle of every open cell of track 1 stays white.
      const float step = TDrawWheel::CellStep(n);
      for (int j = 1; j <= n; ++j) {
        if (cells[j - 1] != '0') continue;
        const double a = (TDrawWheel::CellEdge(j - 1, step) + double{TDrawWheel::CellEdge(j, step)}) / 2;
        const double width = 2 * M_PI * (w.OuterRad - w.TrackWidth / 2.0) / n;
        if (width < pen + 4) continue;
        EXPECT_EQ(At(img, w.OuterRad - w.TrackWidth / 2.0, a), Color::White)
            << "pen " << pen << " n " << n << " cell " << j;
      }
    }
  }
}

// At preview size the inner cells of an 8-track Gray wheel are barely wider
// than the pen: their edge strokes can cover the seed or pinch the cell into
// pieces. Every filled cell must still be ink all along its middle.
TEST(DrawWheel, NarrowFilledCellsAreFilledThrough) {
  const WheelDef d = GrayWheel(8);
  TDrawWheel w(d);
  const MonoImage img = Draw(d, 1152, 3, &w);
  const float step = TDrawWheel::CellStep(256);
  int open = 0;
  for (int t = 1; t <= 8; ++t) {
    const int rin = std::max(w.OuterRad - t * w.TrackWidth, w.HoleRad), rout = w.OuterRad - (t - 1) * w.TrackWidth;
    for (int j = 1; j <= 256; ++j) {
      if (d.TrackData[t][j - 1] != '1') continue;
      const double mid = (TDrawWheel::CellEdge(j - 1, step) + double{TDrawWheel::CellEdge(j, step)}) / 2;
      for (int r = rin + 4; r <= rout - 4; ++r) {
        TPolarPoint p;
        p.Radius = r;
        p.Angle = mid;
        w.PolarToXY(p);
        if (img.Pixel(p.X, p.Y) != Color::Black && ++open < 5)
          ADD_FAILURE() << "track " << t << " cell " << j << " open at radius " << r;
      }
    }
  }
  EXPECT_EQ(open, 0);
}
