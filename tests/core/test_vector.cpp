// The wheel's vector shapes: runs joined and widened as the files need them,
// the rings and cross-hair, and what the writers make of them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "vector/VectorFiles.h"
#include "vector/WheelShapes.h"
#include "wheel/WheelGeometry.h"

using namespace tarvex;

namespace {

WheelDef Custom(std::initializer_list<std::string> rows, float od = 2.0f, float id = 0.5f) {
  WheelDef d;
  d.WheelType = wtCustom;
  d.OuterDia = od;
  d.InnerDia = id;
  d.PixPerIn = 600;
  for (const std::string& s : rows) {
    ++d.NumTracks;
    d.TrackData[d.NumTracks] = s;
    d.TrackCells[d.NumTracks] = static_cast<int32_t>(s.size());
  }
  return d;
}

double Deg(double rad) { return rad * 180.0 / 3.14159265358979323846; }

// Adjacent filled cells are one sector with the renderer's own edges; the run
// through cell n and the one from cell 1 are joined across three o'clock; a
// track with every cell filled is one annulus.
TEST(WheelShapes, RunsJoinAndKeepTheCellEdges) {
  const WheelDef d = Custom({"1101100111", "111", "0000", "0110"});
  const WheelGeometry g = MakeWheelGeometry(d);
  const WheelShapes s = MakeWheelShapes(d, {});
  ASSERT_EQ(s.Runs.size(), 4u);
  const TrackGeometry& t1 = g.Tracks[1];
  const ShapeSector& a = s.Runs[1];  // cells 4..5
  EXPECT_EQ(a.Track, 1);
  EXPECT_EQ(a.FirstCell, 4);
  EXPECT_EQ(a.LastCell, 5);
  EXPECT_EQ(a.OuterStart, t1.Edge(3));
  EXPECT_EQ(a.OuterEnd, t1.Edge(5));
  EXPECT_EQ(a.InnerStart, a.OuterStart);
  EXPECT_EQ(a.OuterRad, t1.OuterRadMm);
  EXPECT_EQ(a.InnerRad, t1.InnerRadMm);
  const ShapeSector& b = s.Runs[0];  // cells 8..10 and 1..2, first in angle order
  EXPECT_EQ(b.FirstCell, 8);
  EXPECT_EQ(b.LastCell, 2);
  EXPECT_EQ(b.OuterStart, static_cast<double>(t1.Edge(7)) - 360.0);
  EXPECT_EQ(b.OuterEnd, t1.Edge(2));
  EXPECT_FALSE(b.Full);
  EXPECT_TRUE(s.Runs[2].Full);  // "111"
  EXPECT_EQ(s.Runs[2].Track, 2);
  EXPECT_EQ(s.Runs[3].Track, 4);  // "0000" has none
  EXPECT_EQ(s.Runs[3].OuterStart, g.Tracks[4].Edge(1));
  EXPECT_EQ(s.Runs[3].OuterEnd, g.Tracks[4].Edge(3));
}

// The bias moves each radial edge square to itself; a run narrower than a
// negative bias closes and is listed, a wide positive bias makes a ring.
TEST(WheelShapes, BiasWidensNarrowsAndCloses) {
  const WheelDef d = Custom({"0100000000" + std::string(10, '1')}, 1.0f, 0.5f);
  const WheelGeometry g = MakeWheelGeometry(d);
  const TrackGeometry& t = g.Tracks[1];
  ShapeOptions o;
  o.BiasMm = 0.2;
  WheelShapes s = MakeWheelShapes(d, o);
  ASSERT_EQ(s.Runs.size(), 2u);
  EXPECT_NEAR(s.Runs[0].OuterStart, t.Edge(1) - Deg(std::asin(0.2 / t.OuterRadMm)), 1e-12);
  EXPECT_NEAR(s.Runs[0].InnerEnd, t.Edge(2) + Deg(std::asin(0.2 / t.InnerRadMm)), 1e-12);
  EXPECT_TRUE(s.Closed.empty());

  o.BiasMm = -1.2;  // cell 2 (18 degrees, 2 mm at the inner edge) closes, cells 11..20 stay
  s = MakeWheelShapes(d, o);
  ASSERT_EQ(s.Runs.size(), 1u);
  EXPECT_EQ(s.Runs[0].FirstCell, 11);
  ASSERT_EQ(s.Closed.size(), 1u);
  EXPECT_EQ(s.Closed[0].FirstCell, 2);
  EXPECT_EQ(s.Closed[0].LastCell, 2);

  o.BiasMm = -7.0;  // wider than the inner radius: nothing is left
  s = MakeWheelShapes(d, o);
  EXPECT_TRUE(s.Runs.empty());
  EXPECT_EQ(s.Closed.size(), 2u);

  o.BiasMm = 6.5;  // beyond the inner radius: each run covers the whole ring
  s = MakeWheelShapes(d, o);
  ASSERT_EQ(s.Runs.size(), 2u);
  EXPECT_TRUE(s.Runs[0].Full && s.Runs[1].Full);
}

// A positive bias that makes two runs meet at their inner radius fills the
// open cells between them; the list names them, across cell n too, and a
// track with no filled cell keeps its open run.
TEST(WheelShapes, BiasFillsOpenCellsBetweenRuns) {
  // Track 1: runs 1..2 and 5..9 of 20 cells (18 degrees each), its inner
  // edge 15.875 mm out; open 3..4 and 10..20. Track 2 all open.
  const WheelDef d = Custom({"11001111100000000000", "0000"}, 2.0f, 0.5f);
  ShapeOptions o;
  o.BiasMm = 1.0;  // 3.6 degrees a side: both gaps stay
  WheelShapes s = MakeWheelShapes(d, o);
  EXPECT_TRUE(s.Swallowed.empty());
  EXPECT_EQ(s.OpenRuns, 3);

  o.BiasMm = 5.0;  // 18.4 degrees a side: the 2-cell gap closes, the 11-cell one stays
  s = MakeWheelShapes(d, o);
  ASSERT_EQ(s.Swallowed.size(), 1u);
  EXPECT_EQ(s.Swallowed[0].Track, 1);
  EXPECT_EQ(s.Swallowed[0].FirstCell, 3);
  EXPECT_EQ(s.Swallowed[0].LastCell, 4);

  o.BiasMm = 16.0;  // beyond the inner radius: both close; track 2 stays open
  s = MakeWheelShapes(d, o);
  ASSERT_EQ(s.Swallowed.size(), 2u);
  EXPECT_EQ(s.Swallowed[1].FirstCell, 10);
  EXPECT_EQ(s.Swallowed[1].LastCell, 20);

  // One run across cell n: its gap is the cells between its ends.
  const WheelDef across = Custom({"1100000011"});
  o.BiasMm = 30.0;
  s = MakeWheelShapes(across, o);
  ASSERT_EQ(s.Swallowed.size(), 1u);
  EXPECT_EQ(s.Swallowed[0].FirstCell, 3);
  EXPECT_EQ(s.Swallowed[0].LastCell, 8);
  EXPECT_EQ(s.OpenRuns, 1);

  o.BiasMm = -1.0;  // a negative bias fills nothing
  EXPECT_TRUE(MakeWheelShapes(d, o).Swallowed.empty());
}

// The rings: the pen's default width, the outer ring inside the wheel, the
// hole's outside the hole, shared circles once, blank tracks none; no rings
// and no cross-hair at width 0.
TEST(WheelShapes, RingsAndCrossHair) {
  WheelDef d = Custom({"1010", "", "0011"});
  d.BlankTrack[2] = true;
  d.TrackCells[2] = 0;
  const WheelShapes s = MakeWheelShapes(d, {});
  const double L = 3 * 25.4 / 600;
  EXPECT_DOUBLE_EQ(s.LineMm, L);
  EXPECT_DOUBLE_EQ(s.SideMm, 50.8);
  // Outer edge (= track 1's outer), track 1's inner, track 3's outer, the hole (= track 3's inner).
  ASSERT_EQ(s.Rings.size(), 4u);
  EXPECT_EQ(s.Rings[0].Kind, RingKind::OuterEdge);
  EXPECT_DOUBLE_EQ(s.Rings[0].Centre, 25.4 - L / 2);
  EXPECT_DOUBLE_EQ(s.Rings[1].Centre, 25.4 - 19.05 / 3);
  EXPECT_DOUBLE_EQ(s.Rings[2].Centre, 25.4 - 2 * 19.05 / 3);
  EXPECT_EQ(s.Rings[3].Kind, RingKind::HoleEdge);
  EXPECT_DOUBLE_EQ(s.Rings[3].Edge, 6.35);
  EXPECT_DOUBLE_EQ(s.Rings[3].Centre, 6.35 + L / 2);
  ASSERT_EQ(s.CrossHair.size(), 2u);
  EXPECT_DOUBLE_EQ(s.CrossHair[0].Y1 - s.CrossHair[0].Y0, 12.7);
  EXPECT_DOUBLE_EQ(s.CrossHair[1].X1 - s.CrossHair[1].X0, 12.7);

  // At 1 pixel per inch the 3-pixel pen would be wider than the wheel.
  d.PixPerIn = 1;
  EXPECT_DOUBLE_EQ(MakeWheelShapes(d, {}).LineMm, 19.05);

  ShapeOptions none;
  none.LineMm = 0;
  const WheelShapes bare = MakeWheelShapes(d, none);
  EXPECT_TRUE(bare.Rings.empty());
  EXPECT_TRUE(bare.CrossHair.empty());
  EXPECT_EQ(bare.Runs.size(), 3u);
}

// What only the writers know: SVG arcs sweep the right way once y points
// down, DXF bulges are a quarter turn's, Gerber contours close on their
// start, the negative is a mask (SVG) and clear polarity (Gerber).
TEST(VectorFiles, WritersSpeakTheirFormats) {
  WheelDef d = Custom({"1100"}, 1.0f, 0.3f);
  ShapeOptions o;
  o.LineMm = 0;
  const WheelShapes s = MakeWheelShapes(d, o);
  const std::string svg = MakeSvg(s);
  EXPECT_NE(svg.find("width=\"25.4mm\" height=\"25.4mm\" viewBox=\"-12.7 -12.7 25.4 25.4\""),
            std::string::npos);
  // Cells 1..2: from three o'clock counter-clockwise to nine o'clock over the top.
  EXPECT_NE(svg.find("<path d=\"M12.7 0A12.7 12.7 0 0 0 0 -12.7A12.7 12.7 0 0 0 -12.7 0L-3.81 0"
                     "A3.81 3.81 0 0 1 0 -3.81A3.81 3.81 0 0 1 3.81 0Z\"/>"),
            std::string::npos)
      << svg;
  const std::string dxf = MakeDxf(s);
  EXPECT_NE(dxf.find("\n42\n0.414213562\n"), std::string::npos);   // tan(90 / 4 degrees)
  EXPECT_NE(dxf.find("\n42\n-0.414213562\n"), std::string::npos);  // the inner arc, clockwise
  std::string gbr;
  ASSERT_TRUE(MakeGerber(s, gbr, nullptr));
  EXPECT_NE(gbr.find("G36*\nX12700000Y0D02*\nG03X0Y12700000I-12700000J0D01*\n"
                     "X-12700000Y0I0J-12700000D01*\nG01X-3810000Y0D01*\n"
                     "G02X0Y3810000I3810000J0D01*\nX3810000Y0I0J-3810000D01*\n"
                     "G01X12700000Y0D01*\nG37*\n"),
            std::string::npos)
      << gbr;
  EXPECT_EQ(gbr.find("%LPC*%"), std::string::npos);
  EXPECT_EQ(gbr.find("%ADD"), std::string::npos);  // no lines, no aperture

  d.NegImage = true;
  const WheelShapes n = MakeWheelShapes(d, {});
  EXPECT_NE(MakeSvg(n).find("mask=\"url(#knockout)\""), std::string::npos);
  ASSERT_TRUE(MakeGerber(n, gbr, nullptr));
  EXPECT_LT(gbr.find("%LPD*%"), gbr.find("%LPC*%"));
  EXPECT_NE(gbr.find("%ADD10C,0.127*%"), std::string::npos);
  EXPECT_NE(MakeDxf(n).find("NEGATIVE_SQUARE"), std::string::npos);

  VectorFormat f;
  EXPECT_TRUE(VectorFormatFromPath("/a.b/W.GbR", f) && f == VectorFormat::Gerber);
  EXPECT_FALSE(VectorFormatFromPath("/a.svg/wheel", f));
  EXPECT_FALSE(VectorFormatFromPath("wheel.svg.bmp", f));
}

}  // namespace
