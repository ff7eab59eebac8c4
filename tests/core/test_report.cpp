// The wheel report against the drawn image: ink shares along the middle
// circles, the decode table at every position's centre, the warnings, and
// the forms (JSON parsed, CSV read back, the C header compiled and run on
// codes sampled from the image).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "render/MonoImage.h"
#include "render/uDrawWheel.h"
#include "report/ReportFormats.h"
#include "report/WheelReport.h"
#include "wheel/EntryRules.h"
#include "wheel/NumParse.h"
#include "wheel/TrackRows.h"
#include "wheel/WheelGeometry.h"

// The wheel tables below name only the fields that differ from the defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace tarvex;

namespace {

// The tests describe a wheel by its entry texts, and Define passes these through ValidateEntries
// to get the WheelDef. From that one definition Draw makes the picture and MakeWheelReport the
// report, so the two can be compared without sharing results. InkAt reads the picture by radius
// and angle; MeasuredInk and SampledCodes build ink shares and codes on it. The tests of the forms
// write the report out and read it back with a parser, a CSV splitter or the C compiler. The od,
// id and ppi fields are bare pointers, so their strings must outlive the Define calls that use
// them.
struct Wheel {
  int type = 0;
  int tracks = 1;
  const char* od = "2.0";
  const char* id = "0.5";
  const char* ppi = "1200";
  std::vector<std::string> rows;
  bool ccw = false;
  bool negative = false;
  std::vector<int> noCode;
};

// Takes the path of entered text, so the wheels here pass the same checks as entries do. The check
// is an EXPECT because gtest's ASSERT cannot be used in a function that returns a value; after a
// rejected entry the test therefore runs on with whatever def holds.
WheelDef Define(const Wheel& w) {
  EntryInput in;
  in.ODText = w.od;
  in.IDText = w.id;
  in.PixInText = w.ppi;
  in.NumTracksText = std::to_string(w.tracks);
  in.WheelType = w.type;
  in.Direction = w.ccw ? 1 : 0;
  in.NegImage = w.negative;
  const TrackRowsArrangement a = ArrangeTrackRows(w.type, w.tracks);
  // RowText counts from 1 and w.rows from 0. Absolute types take their texts from the arrangement
  // and ignore w.rows; for other types a track without a row keeps the default text.
  for (int i = 1; i <= kMaxTracks; ++i) {
    if (IsAbsoluteType(w.type)) in.RowText[i] = a.Rows[i].EditText;
    else if (i <= static_cast<int>(w.rows.size())) in.RowText[i] = w.rows[i - 1];
  }
  // The numbers are track numbers, so {2} marks track 2.
  for (int r : w.noCode) in.NoCode[r] = true;
  WheelDef def;
  EntryReport rep;
  EXPECT_TRUE(ValidateEntries(in, def, rep)) << rep.Text;
  return def;
}

// The image is a square whose side comes from ImageSide, so the wheel's centre can be found from
// the width alone. The pen matters to the comparisons: another one would change the stroke widths
// and with them the ink shares.
MonoImage Draw(const WheelDef& def) {
  MonoImage image;
  const int side = static_cast<int>(ImageSide(def.PixPerIn, def.OuterDia));
  EXPECT_TRUE(image.Resize(side, side));
  TDrawWheel(def).Draw(image, kReportPen);
  return image;
}

// Angles run counter-clockwise from three o'clock. The sine is subtracted because y grows
// downwards: radius 100 at 90 degrees reads the pixel 100 rows above the centre. Nothing is
// clipped here, so the radius has to lie within the image.
bool InkAt(const MonoImage& image, const WheelDef& def, double radius, double deg) {
  const int c = image.Width() / 2;
  const double a = deg * M_PI / 180.0;
  const int x = c + static_cast<int>(std::lrint(std::cos(a) * radius));
  const int y = c - static_cast<int>(std::lrint(std::sin(a) * radius));
  // On a negative wheel white stands for ink, which lets shares and codes be compared with the
  // report in the same sense for both kinds.
  return image.Pixel(x, y) == (def.NegImage ? Color::White : Color::Black);
}

// Percent of the middle circle that is ink, 16 samples per pixel of arc.
double MeasuredInk(const MonoImage& image, const WheelDef& def, double radius) {
  // A radius of 100 px gives 10053 samples. The half step added to k below keeps the first sample
  // off the 0 degree line, where cells meet. The radius must be large enough for at least one
  // sample, or the share becomes 0 / 0.
  const int64_t samples = static_cast<int64_t>(2 * M_PI * radius * 16);
  int64_t ink = 0;
  for (int64_t k = 0; k < samples; ++k)
    ink += InkAt(image, def, radius, (k + 0.5) * 360.0 / samples);
  return 100.0 * ink / samples;
}

// The code the image shows at every decode row's centre, at each coded
// track's middle radius, with track t as bit t - 1.
std::vector<uint32_t> SampledCodes(const MonoImage& image, const WheelDef& def,
                                   const WheelReport& r) {
  // The result has one entry per decode row, in the order of the rows, so callers can index it by
  // position as long as the table is in position order.
  std::vector<uint32_t> codes;
  for (const DecodeRow& d : r.Decode) {
    uint32_t code = 0;
    // A blank track leaves its bit 0 without moving the others: ink on tracks 1 and 3 gives 1 + 4
    // = 5 whatever track 2 is.
    for (const TrackReport& t : r.Tracks)
      if (!t.Blank && InkAt(image, def, t.MiddlePx, 0.5 * (d.StartDeg + d.EndDeg)))
        code |= 1u << (t.Number - 1);
    codes.push_back(code);
  }
  return codes;
}

// With the default of -1 a warning of this kind matches whatever track it names; a track number of
// 0 or more must match exactly.
bool HasWarning(const WheelReport& r, const std::string& kind, int track = -1) {
  for (const ReportWarning& w : r.Warnings)
    if (w.Kind == kind && (track < 0 || w.Track == track)) return true;
  return false;
}

const Wheel kGray8Small{4, 8, "1.0", "0.3", "600"};
// Read by columns, with the first row as the lowest bit, the rows give the codes 0, 1, 3, 7, 1, 4.
// Code 1 thus occurs at positions 1 and 4, which the tests on repeats and on the C header rely on.
const Wheel kCustomRepeat{6, 3, "2.0", "0.5", "300", {"011110", "001100", "000101"}};

TEST(WheelReport, DrawnInkSharesAgreeWithTheImage) {
  // The list mixes both directions, a negative image, odd counts such as 101, and a custom row of
  // 702 cells in which long runs stand beside single cells.
  const std::vector<Wheel> wheels = {
      kGray8Small,
      {4, 8, "2.0", "0.5", "1200"},
      {5, 6, "1.5", "0.4", "800", {}, true},
      {2, 2, "1.0", "0.5", "300", {"101"}},
      {3, 3, "2.0", "0.5", "200", {"90"}},
      {0, 3, "2.0", "1.0", "150", {"360", "", "7"}, false, true, {2}},
      {6, 2, "1.0", "0.2", "100", {std::string(400, '1') + std::string(300, '0') + "10", "1101"}},
      {1, 2, "3.0", "2.5", "400", {"1000"}},
  };
  for (const Wheel& w : wheels) {
    const WheelDef def = Define(w);
    const MonoImage image = Draw(def);
    const WheelReport r = MakeWheelReport(def);
    for (const TrackReport& t : r.Tracks) {
      if (t.Blank) continue;
      ASSERT_TRUE(t.HaveDrawn);
      // The tolerance is half a percentage point, since the measured share comes from whole pixels
      // and the report's from calculation.
      EXPECT_NEAR(t.InkDrawn, MeasuredInk(image, def, t.MiddlePx), 0.5)
          << "type " << w.type << " track " << t.Number;
    }
  }
}

// The drawn ink shares of a few wheels, pinned to the last bit: the pass
// follows a fixed order of operations (samples stepped by rotation, stroke
// ends rounded as the renderer rounds them), and any change that moves a
// share can move the report's figures. 8 x 1024 cells at 28800 px is the
// preview's report; the dense ones merge their windows or sample the whole
// circle; pens 5 and 18 widen the strokes.
TEST(WheelReport, DrawnInkSharesStayAsPinned) {
  struct Case {
    Wheel wheel;
    int pen;
    std::vector<double> shares;  // tracks 1..
  };
  // 74 cells: one run of 64 equal cells, then short ones, so that long and short arcs meet in one
  // track.
  const std::string runs = std::string(64, '1') + "0101010110";
  // The shares are percentages written as hexadecimal floats, which carry a double exactly.
  // 0x1.9p+6 is 100, and 0x1.9000000000002p+6 lies two units in the last place above it; a
  // comparison with a tolerance would not tell them apart.
  const std::vector<Case> cases = {
      {{0, 8, "2.4", "0.5", "12000", std::vector<std::string>(8, "1024")},
       3,
       {0x1.9cc6878128892p+5, 0x1.9e355df012f66p+5, 0x1.a03f57e02dc5bp+5, 0x1.a24848e22e665p+5,
        0x1.a621a5496b063p+5, 0x1.aa64d1a15a3c2p+5, 0x1.b219dee26648ap+5, 0x1.bf12b6fc07dcep+5}},
      {{4, 8, "2.4", "0.5", "480"},
       3,
       {0x1.b4503915c3ce5p+5, 0x1.a2f5b2e65762dp+5, 0x1.99e78e2cc1c15p+5, 0x1.96645cf5650d1p+5,
        0x1.9382060dae2c9p+5, 0x1.91f47f7d06195p+5, 0x1.91e08f70a5b97p+5, 0x1.929b7b8a06efdp+5}},
      {{2, 2, "2.4", "0.5", "2000", {"8192"}, false, true}, 18, {0x1.9p+6, 0x1.9000000000002p+6}},
      {{0, 1, "2.4", "0.5", "12000", {"16384"}}, 3, {0x1.6894f12a124a4p+6}},
      {{6, 3, "2.0", "0.5", "1200", {runs, "0110", runs}, true},
       5,
       {0x1.764f0b5767a14p+6, 0x1.90da72b6d0923p+5, 0x1.7869d75640fbep+6}},
      {{5, 8, "1.0", "0.3", "600", {}, false, true},
       18,
       {0x1.9p+6, 0x1.9p+6, 0x1.54ca93a50a631p+6, 0x1.18a39bca87efcp+6, 0x1.e9155810889e9p+5,
        0x1.c265b85379853p+5, 0x1.b38cbedab5fafp+5, 0x1.a77e87aa4020ap+5}},
  };
  for (const Case& c : cases) {
    const WheelDef def = Define(c.wheel);
    const auto side = static_cast<int32_t>(ImageSide(def.PixPerIn, def.OuterDia));
    const std::vector<double> shares = DrawnInkShares(MakeWheelGeometry(def, side), c.pen);
    // Checked first because the loop indexes both lists by track: shares by the track number
    // itself, c.shares by one less.
    ASSERT_EQ(static_cast<size_t>(def.NumTracks), c.shares.size());
    for (int t = 1; t <= def.NumTracks; ++t)
      EXPECT_EQ(shares[static_cast<size_t>(t)], c.shares[static_cast<size_t>(t - 1)])
          << "type " << c.wheel.type << " track " << t;
  }
}

// One way goes from a position's centre through the pixels to its code, the other from the code
// through Lookup back to the position.
TEST(WheelReport, DecodeTableAgreesWithThePixelsBothWays) {
  const std::vector<Wheel> wheels = {
      {4, 8, "2.0", "0.5", "1200"},       {4, 8, "2.0", "0.5", "1200", {}, true},
      {5, 5, "1.0", "0.3", "600"},        {5, 5, "1.0", "0.3", "600", {}, true},
      kCustomRepeat,                      {6, 3, "2.0", "0.5", "300", kCustomRepeat.rows, true},
      {4, 3, "1.0", "0.4", "300", {}, true},
  };
  for (const Wheel& w : wheels) {
    const WheelDef def = Define(w);
    const MonoImage image = Draw(def);
    const WheelReport r = MakeWheelReport(def);
    // Must hold before the pixels are sampled: where cells are too narrow, the picture can show a
    // wrong code even at a position's centre.
    ASSERT_FALSE(HasWarning(r, "narrow-cells"));
    ASSERT_EQ(r.Positions, static_cast<int64_t>(r.Decode.size()));
    const std::vector<uint32_t> codes = SampledCodes(image, def, r);
    for (const DecodeRow& d : r.Decode) {
      ASSERT_EQ(codes[d.Index], d.Code) << "type " << w.type << " position " << d.Index;
      // A custom code may repeat, and then Lookup cannot return each position, so the way back is
      // checked for the counting codes alone.
      if (r.Kind != CodeKind::Custom) {
        ASSERT_EQ(r.Lookup[d.Code], d.Index);
        const uint32_t v = static_cast<uint32_t>(d.Index);
        // For position 5 the Gray code is 5 ^ 2 = 7, while the other kind expects plain 5.
        ASSERT_EQ(d.Code, r.Kind == CodeKind::Gray ? v ^ (v >> 1) : v);  // track 1 the LSB
      }
    }
    // The code counts up clockwise for "Incr CW": position 1 starts where
    // position 0 ends, counter-clockwise on the wheel; "Incr CCW" mirrors.
    const DecodeRow& p0 = r.Decode[0];
    const DecodeRow& p1 = r.Decode[1];
    // A custom wheel takes the second branch even with ccw set: its positions still follow one
    // another counter-clockwise.
    if (w.ccw && r.Kind != CodeKind::Custom) EXPECT_EQ(p1.EndDeg, p0.StartDeg);
    else EXPECT_EQ(p1.StartDeg, p0.EndDeg);
  }
}

TEST(WheelReport, NarrowCellsAreWarnedWhereTheCodesGoWrong) {
  // 1-inch 8-track Gray wheel with a 0.3-inch hole: at 600 ppi the inner
  // tracks' cells are too narrow and the image really reads wrong codes at
  // some centres; at 1200 every position reads its own code.
  for (const char* ppi : {"600", "1200"}) {
    Wheel w = kGray8Small;
    w.ppi = ppi;
    const WheelDef def = Define(w);
    const WheelReport r = MakeWheelReport(def);
    const std::vector<uint32_t> codes = SampledCodes(Draw(def), def, r);
    int wrong = 0;
    // The comparison adds 1 for a position whose sampled code differs from the table's.
    for (size_t v = 0; v < codes.size(); ++v) wrong += codes[v] != r.Decode[v].Code;
    if (std::string(ppi) == "600") {
      EXPECT_TRUE(HasWarning(r, "narrow-cells", 8));
      EXPECT_FALSE(HasWarning(r, "narrow-cells", 5));
      EXPECT_GT(wrong, 0);
      EXPECT_GT(r.MinimumPixPerIn, 600);
      EXPECT_LE(r.MinimumPixPerIn, 1200);
    } else {
      EXPECT_FALSE(HasWarning(r, "narrow-cells"));
      EXPECT_EQ(wrong, 0);
    }
  }
  // The least resolution is the edge: one pixel per inch below it warns.
  Wheel w = kGray8Small;
  const int least = MakeWheelReport(Define(w)).MinimumPixPerIn;
  // Named strings are needed because w.ppi keeps just a pointer; a temporary's text would be gone
  // before Define reads it.
  const std::string below = std::to_string(least - 1), at = std::to_string(least);
  w.ppi = below.c_str();
  EXPECT_TRUE(HasWarning(MakeWheelReport(Define(w)), "narrow-cells"));
  w.ppi = at.c_str();
  EXPECT_FALSE(HasWarning(MakeWheelReport(Define(w)), "narrow-cells"));
}

TEST(WheelReport, CellsThePenClosesAreZeroOpenWithOneAdvice) {
  // 100000 cells in one track: the pen is wider than an open cell, which
  // is closed, not "negative" wide; its ink-share warning advises the same.
  std::string row;
  // The rim is about 7540 px long at this size, which leaves less than 0.08 px for a cell.
  for (int k = 0; k < 50000; ++k) row += "10";
  const WheelReport r = MakeWheelReport(Define({6, 1, "2.0", "0.5", "1200", {row}}));
  std::string narrowAction, inkAction;
  for (const ReportWarning& w : r.Warnings) {
    if (w.Kind == "narrow-cells") narrowAction = w.Action;
    if (w.Kind == "ink-share") inkAction = w.Action;
    // A space followed by a minus sign would mean that a negative width had reached the text.
    EXPECT_EQ(w.Reason.find(" -"), std::string::npos) << w.Reason;
    EXPECT_EQ(w.Summary.find(" -"), std::string::npos) << w.Summary;
  }
  ASSERT_EQ(r.Tracks.size(), 1u);
  EXPECT_EQ(r.Tracks[0].NarrowOpenPx, 0.0);
  // The expected value for this row is 0, so users of the field must not take it for a resolution
  // without looking.
  EXPECT_EQ(r.MinimumPixPerIn, 0);
  // Without this check the comparison below would also pass when neither warning was given, as two
  // empty strings are equal.
  ASSERT_FALSE(narrowAction.empty());
  EXPECT_EQ(inkAction, narrowAction);
}

TEST(WheelReport, InkShareFarOffItsDesignIsWarned) {
  // A quadrature wheel of 1 inch at 300 ppi: I about 67 % and Q about 75 %
  // ink against 50 %.
  const WheelReport small = MakeWheelReport(Define({2, 2, "1.0", "0.5", "300", {"100"}}));
  EXPECT_TRUE(HasWarning(small, "ink-share", 1));
  EXPECT_TRUE(HasWarning(small, "ink-share", 2));
  // The same track layout, but with a rim four times as many pixels long, so the pen's width takes
  // a much smaller part of a cell.
  Wheel big = kGray8Small;
  big.od = "2.0";
  big.ppi = "1200";
  EXPECT_FALSE(HasWarning(MakeWheelReport(Define(big)), "ink-share"));
}

TEST(WheelReport, QuadratureCountsAndTheOddSeam) {
  const WheelReport even = MakeWheelReport(Define({2, 2, "2.0", "0.5", "1200", {"100"}}));
  EXPECT_EQ(even.EnteredCount, 100);
  EXPECT_DOUBLE_EQ(even.Cycles, 50);
  EXPECT_EQ(even.EdgesI, 100);
  EXPECT_EQ(even.EdgesQ, 100);
  EXPECT_EQ(even.CountsX4, 200);
  EXPECT_FLOAT_EQ(even.DegPerCount, 1.8f);
  EXPECT_EQ(even.StepsForward, 200);
  EXPECT_FALSE(HasWarning(even, "seam"));
  // Forward is +1 in phase from one count to the next.
  for (size_t k = 0; k < even.Decode.size(); ++k)
    EXPECT_EQ(even.Decode[k].DecodesTo, static_cast<int64_t>(k % 4));

  // An odd number of cells cannot alternate around a closed circle, so two like cells meet at the
  // join. Of the 202 edges 201 step forward and 1 backward, a net 200 for a turn.
  const WheelReport odd = MakeWheelReport(Define({2, 2, "2.0", "0.5", "1200", {"101"}}));
  EXPECT_EQ(odd.StepsForward, 201);
  EXPECT_EQ(odd.StepsBackward, 1);
  EXPECT_EQ(odd.CountsX4, odd.EdgesI + odd.EdgesQ);
  EXPECT_EQ(odd.CountsX4, 202);
  ASSERT_TRUE(HasWarning(odd, "seam"));

  // The index is 3.6 degrees wide, two counts of 1.8, hence "counts 0 to 1".
  const WheelReport index = MakeWheelReport(Define({3, 3, "2.0", "0.5", "1200", {"100"}}));
  EXPECT_TRUE(index.HaveIndex);
  EXPECT_FLOAT_EQ(index.IndexStartDeg, 0);
  EXPECT_FLOAT_EQ(index.IndexEndDeg, 3.6f);
  EXPECT_NE(index.IndexAgainst.find("counts 0 to 1"), std::string::npos) << index.IndexAgainst;

  // An odd "Unencoded" count: the double gap at three o'clock.
  EXPECT_TRUE(HasWarning(MakeWheelReport(Define({0, 1, "2.0", "0.5", "1200", {"101"}})), "seam", 1));
  // The even count is the counter-check: its cells alternate across the join as well.
  EXPECT_FALSE(HasWarning(MakeWheelReport(Define({0, 1, "2.0", "0.5", "1200", {"100"}})), "seam"));
}

TEST(WheelReport, CustomCodeRepeatsAndMultiBitStepsByPosition) {
  const WheelReport r = MakeWheelReport(Define(kCustomRepeat));
  ASSERT_EQ(r.Kind, CodeKind::Custom);
  std::vector<uint32_t> codes;
  for (const DecodeRow& d : r.Decode) codes.push_back(d.Code);
  EXPECT_EQ(codes, (std::vector<uint32_t>{0, 1, 3, 7, 1, 4}));
  int repeated = 0;
  for (const ReportWarning& w : r.Warnings) {
    if (w.Kind == "repeated-code") {
      ++repeated;
      EXPECT_EQ(w.Code, 1);
      EXPECT_EQ(w.Positions, (std::vector<int64_t>{1, 4}));
      EXPECT_NE(w.Reason.find("Positions 1, 4 both read code 1"), std::string::npos) << w.Reason;
    }
    if (w.Kind == "multi-bit-step") {
      // The positions are those a step starts from. From 3 to 4 the code goes from 7 to 1 and from
      // 4 to 5 it goes from 1 to 4, two bits each time. The other steps change one bit, including
      // the one from 5 back to 0.
      EXPECT_EQ(w.Positions, (std::vector<int64_t>{3, 4}));
    }
  }
  EXPECT_EQ(repeated, 1);
  EXPECT_TRUE(HasWarning(r, "multi-bit-step"));
  EXPECT_EQ(r.Lookup[1], 1);  // the first of the repeated positions
  // No position shows code 2, and -1 marks such a code in the table.
  EXPECT_EQ(r.Lookup[2], -1);
  // Tracks of different lengths form no code: no decode table, no code warnings.
  const WheelReport mixed = MakeWheelReport(Define({6, 2, "2.0", "0.5", "300", {"0110", "01"}}));
  EXPECT_EQ(mixed.Kind, CodeKind::None);
  EXPECT_TRUE(mixed.Decode.empty());
  EXPECT_TRUE(mixed.Warnings.empty());
}

// --- The forms ----------------------------------------------------------

std::string ReadAll(const std::string& path) {
  // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
  // not an error.
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The process number keeps test programs that run at the same time out of each other's files.
// Nothing is created here; the caller does that.
std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() /
          ("tarvex-report-" + std::to_string(getpid()) + "-" + name))
      .string();
}

TEST(ReportForms, JsonParsesWithItsDocumentedKeys) {
  for (const Wheel& w : {kGray8Small, kCustomRepeat, Wheel{3, 4, "2.0", "0.5", "1200", {"7"}},
                         Wheel{0, 2, "2.0", "0.5", "1200", {"10", ""}, false, false, {2}}}) {
    const WheelReport r = MakeWheelReport(Define(w));
    // Text that is not valid JSON makes parse throw, which fails the test.
    const nlohmann::json j = nlohmann::json::parse(ReportJson(r));
    EXPECT_EQ(j["format"], "tarvex-wheel-report");
    EXPECT_EQ(j["wheel"]["type"], w.type);
    EXPECT_EQ(j["tracks"].size(), r.Tracks.size());
    EXPECT_EQ(j["decode"].size(), r.Decode.size());
    EXPECT_EQ(j["warnings"].size(), r.Warnings.size());
    // Asking with contains reports a missing key by name; the const [] used above requires the key
    // to exist.
    for (const char* key : {"code", "code_bits", "positions_per_turn", "counts_x4", "index",
                            "direction_text", "bit_order"})
      EXPECT_TRUE(j["counts"].contains(key)) << key;
    for (const auto& t : j["tracks"])
      for (const char* key : {"ink_drawn_percent", "ink_designed_percent", "cell_inner_px",
                              "narrowest_open_px", "middle_radius_mm"})
        EXPECT_TRUE(t.contains(key)) << key;
    // The second row is compared, so a table that is not empty must have at least two positions.
    if (!r.Decode.empty()) {
      EXPECT_EQ(j["decode"][1]["code"], r.Decode[1].Code);
      EXPECT_EQ(j["decode"][1]["bits"], r.Decode[1].Bits);
    }
  }
}

std::string SpacedBitsForTest(const std::string& bits) {
  std::string s;
  for (char c : bits) {
    if (!s.empty()) s += ' ';
    s += c;
  }
  return s;
}

// Splits one CSV line (RFC 4180 quoting).
std::vector<std::string> CsvFields(const std::string& line) {
  // Starting with one empty field makes an empty line count as one field, and a comma at the end
  // adds an empty one. The text a,"b ""c"", d", gives three fields: a, then b "c", d, then
  // nothing. A quoted line break cannot be handled, since the input is a single line.
  std::vector<std::string> f(1);
  bool quoted = false;
  for (size_t k = 0; k < line.size(); ++k) {
    const char c = line[k];
    if (quoted) {
      // A doubled quote inside quotes stands for one quote character; k moves past the second so
      // that it does not end the field.
      if (c == '"' && k + 1 < line.size() && line[k + 1] == '"') f.back() += '"', ++k;
      else if (c == '"') quoted = false;
      else f.back() += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      f.emplace_back();
    } else {
      f.back() += c;
    }
  }
  return f;
}

TEST(ReportForms, CsvHasOneHeaderAndFullStopsWhateverTheLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  // Copied at once, because later calls of setlocale may overwrite the string that old points to.
  const std::string saved = old ? old : "C";
  const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "fr_FR.UTF-8");
  const WheelReport r = MakeWheelReport(Define(kCustomRepeat));
  const std::string csv = ReportCsv(r);
  const std::string text = ReportText(MakeWheelReport(Define(kGray8Small)));
  // Restored before the first check: a failed ASSERT leaves the test at once, and the comma locale
  // would then stay set for the tests that follow in this process.
  std::setlocale(LC_ALL, saved.c_str());
  if (!comma) std::printf("no comma locale installed: checked in the C locale only\n");

  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const std::vector<std::string> header = CsvFields(line);
  ASSERT_EQ(header.size(), 13u);
  EXPECT_EQ(header[0], "section");
  int rows = 0, decode = 0, warnings = 0;
  while (std::getline(in, line)) {
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(line.back(), '\r');
    line.pop_back();
    const std::vector<std::string> f = CsvFields(line);
    // A reason containing commas but written without quotes would show up here as extra fields.
    ASSERT_EQ(f.size(), header.size()) << line;
    EXPECT_NE(f[0], "section");
    ++rows;
    if (f[0] == "decode") {
      // The counter pairs the decode lines with the report's rows by order, so the lines must come
      // in position order.
      EXPECT_EQ(f[8], SpacedBitsForTest(r.Decode[decode].Bits));
      ++decode;
    }
    if (f[0] == "warning") {
      ++warnings;
      EXPECT_FALSE(f[11].empty());  // the reason, quoted where it holds commas
    }
    if (f[0] == "track" && f[3] == "middle_radius_mm") {
      EXPECT_NE(f[4].find('.'), std::string::npos);
      EXPECT_EQ(f[4].find(','), std::string::npos);
    }
  }
  EXPECT_EQ(decode, 6);
  EXPECT_EQ(warnings, static_cast<int>(r.Warnings.size()));
  EXPECT_GT(rows, 100);
  // This text was also made under the comma locale, where a number formatted by locale would read
  // "0,71 px".
  EXPECT_NE(text.find("0.71 px"), std::string::npos);
}

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  // std::system returns a wait status, not the exit code. A command ended by a signal has no exit
  // code and becomes -1, which the checks for 0 reject.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ReportForms, CHeaderCompilesAndDecodesTheImage) {
  const std::string dir = TempPath("cc");
  std::filesystem::create_directories(dir);
  const std::string main = dir + "/main.c";
  {
    std::ofstream f(main);
    // The small program looks up codes from its input until none is left. It exits with 1 if
    // TARVEX_POSITIONS is not positive, so the check on running it covers that macro too.
    f << "#include <stdio.h>\n#include \"wheel.h\"\n"
         "int main(void) { unsigned code; while (scanf(\"%u\", &code) == 1) "
         "printf(\"%d\\n\", (int)tarvex_position_of_code[code]); "
         "return TARVEX_POSITIONS > 0 ? 0 : 1; }\n";
  }
  for (const Wheel& w : {Wheel{4, 6, "2.0", "0.5", "1200", {}, true},
                         Wheel{5, 7, "2.0", "0.5", "1200"}, kCustomRepeat}) {
    const WheelDef def = Define(w);
    const WheelReport r = MakeWheelReport(def);
    // The unnamed stream closes at the end of the statement, so the header is completely written
    // before the compiler opens it.
    std::ofstream(dir + "/wheel.h") << ReportCHeader(r);
    // Compiled alone first, to show that the header needs no other include. "-x c" makes the
    // compiler treat it as a source file, not as a header to precompile, and the unused-constant
    // warning is off because nothing uses the table there.
    ASSERT_EQ(Shell("cc -std=c99 -Wall -Werror -Wno-unused-const-variable -c -o " + dir +
                  "/wheel.o -x c " + dir + "/wheel.h"), 0);
    ASSERT_EQ(Shell("cc -std=c99 -o " + dir + "/decode " + main + " -I" + dir), 0);
    std::string codes;
    // The codes come from the picture, not from the report, so a correct answer needs drawing,
    // table and C code to agree.
    for (uint32_t c : SampledCodes(Draw(def), def, r)) codes += std::to_string(c) + "\n";
    std::ofstream(dir + "/codes.txt") << codes;
    ASSERT_EQ(Shell(dir + "/decode < " + dir + "/codes.txt > " + dir + "/positions.txt"), 0);
    std::istringstream in(ReadAll(dir + "/positions.txt"));
    for (const DecodeRow& d : r.Decode) {
      // If the program printed too few lines, p keeps -2, a value that is neither a position nor
      // the -1 for an unused code.
      int64_t p = -2;
      in >> p;
      // DecodesTo differs from Index where a code repeats: position 4 of the custom wheel shows
      // code 1, which decodes to position 1. For the other kinds the two must be equal.
      ASSERT_EQ(p, d.DecodesTo) << "type " << w.type << " position " << d.Index;
      if (r.Kind != CodeKind::Custom) {
        ASSERT_EQ(p, d.Index);
      }
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(ReportForms, FormatFromTheExtension) {
  ReportFormat f;
  struct Case {
    const char* path;
    bool ok;
    ReportFormat format;
  };
  // The cases fix that "-" means text, that the extension's case does not matter, and that a dot
  // in a directory name, as in "dir.h/report", is no extension.
  for (const Case& c : {Case{"-", true, ReportFormat::Text}, {"a.TXT", true, ReportFormat::Text},
                        {"x/y.csv", true, ReportFormat::Csv}, {"r.json", true, ReportFormat::Json},
                        {"wheel.h", true, ReportFormat::CHeader}, {"r.bmp", false, {}},
                        {"dir.h/report", false, {}}, {"noext", false, {}}}) {
    EXPECT_EQ(ReportFormatForPath(c.path, f), c.ok) << c.path;
    // f is shared by the cases, so after a refused path it may still hold an earlier format and is
    // not compared.
    if (c.ok) {
      EXPECT_EQ(f, c.format) << c.path;
    }
  }
}

}  // namespace
