/*
 * Checks how a wheel definition becomes one string of 0 and 1 per track. The table test fills a
 * definition's type, cell counts and blank flags, has the strings built, and compares both the
 * strings and the cell counts left behind. The other tests call the Gray code, power of two and
 * cell string helpers directly, including counts of zero, below zero and out of range.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wheel/TrackPatterns.h"

using namespace tarvex;

namespace {

std::string Repeat(const std::string& s, int times) {
  std::string r;
  for (int i = 0; i < times; ++i) r += s;
  return r;
}

// The vectors count from 0 and the definition's tracks from 1, so element i belongs to track i +
// 1. Where a vector is shorter than the track count, the definition keeps its defaults.
struct PatternCase {
  const char* name;
  int32_t type;
  int32_t tracks;
  std::vector<int32_t> cells;   // TrackCells[1..] as validation leaves them
  std::vector<bool> blank;      // BlankTrack[1..]
  std::vector<std::string> rows;  // row texts (Custom)
  std::vector<std::string> strings;  // expected TrackData[1..tracks]
  // Quadrature tracks get their count back doubled, one per character: Quad4 puts in 4 and gets 8.
  // In QuadIndex3 the third track, the index, stays at 3.
  std::vector<int32_t> cellsAfter;   // expected TrackCells[1..tracks]
};

// Quad3 doubles each cell of 010 into 001100; its partner is a 1 followed by the first five
// characters of that, 100110. For an odd count this is no cyclic shift, because the first string
// ends in 0.
TEST(BuildTrackStrings, WorkedResultsAndEdges) {
  const PatternCase cases[] = {
      {"Unencoded5", wtUnencoded, 1, {5}, {}, {}, {"01010"}, {5}},
      {"Unencoded1IsBlankCell", wtUnencoded, 1, {1}, {}, {}, {"0"}, {1}},
      {"UnencodedBlankMiddle", wtUnencoded, 3, {4, 0, 2}, {false, true, false}, {},
       {"0101", "", "01"}, {4, 0, 2}},
      {"Index4", wtIndex, 2, {4, 4}, {}, {}, {"0101", "1000"}, {4, 4}},
      {"Index1", wtIndex, 2, {1, 1}, {}, {}, {"0", "1"}, {1, 1}},
      {"Index4Tracks", wtIndex, 4, {3, 3, 0, 0}, {false, false, true, true}, {},
       {"010", "100", "", ""}, {3, 3, 0, 0}},
      {"Quad4", wtQuad, 2, {4, 4}, {}, {}, {"00110011", "10011001"}, {8, 8}},
      {"Quad1", wtQuad, 2, {1, 1}, {}, {}, {"00", "10"}, {2, 2}},
      {"Quad3OddEnds", wtQuad, 2, {3, 3}, {}, {}, {"001100", "100110"}, {6, 6}},
      {"QuadIndex3", wtQuadIndex, 3, {3, 3, 3}, {}, {}, {"001100", "100110", "100"}, {6, 6, 3}},
      {"Gray3", wtGray, 3, {8, 8, 8}, {}, {}, {"01100110", "00111100", "00001111"}, {8, 8, 8}},
      {"Gray1", wtGray, 1, {2}, {}, {}, {"01"}, {2}},
      {"Binary3", wtBinary, 3, {8, 4, 2}, {}, {}, {"01010101", "0101", "01"}, {8, 4, 2}},
      {"CustomAsTyped", wtCustom, 3, {4, 0, 2}, {false, true, false}, {"1100", "111", "10"},
       {"1100", "", "10"}, {4, 0, 2}},
      {"NoTypeBuildsNothing", -1, 2, {0, 0}, {}, {}, {"", ""}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WheelDef def;
    def.WheelType = c.type;
    def.NumTracks = c.tracks;
    std::array<std::string, kMaxTracks + 1> rows{};
    for (size_t i = 0; i < c.cells.size(); ++i) def.TrackCells[i + 1] = c.cells[i];
    for (size_t i = 0; i < c.blank.size(); ++i) def.BlankTrack[i + 1] = c.blank[i];
    for (size_t i = 0; i < c.rows.size(); ++i) rows[i + 1] = c.rows[i];
    BuildTrackStrings(def, rows);
    for (int t = 1; t <= c.tracks; ++t) {
      EXPECT_EQ(def.TrackData[t], c.strings[t - 1]) << "track " << t;
      EXPECT_EQ(def.TrackCells[t], c.cellsAfter[t - 1]) << "track " << t;
    }
    for (int t = c.tracks + 1; t <= kMaxTracks; ++t) EXPECT_TRUE(def.TrackData[t].empty());
  }
}

TEST(MakeGrayTracks, EightTracks) {
  WheelDef def;
  MakeGrayTracks(def, 8);
  for (int t = 1; t <= 8; ++t) EXPECT_EQ(def.TrackData[t].size(), 256u) << t;
  // Track 1 is the finest, repeating every 4 positions (256 / 4 = 64 times); track 8 changes only
  // at the middle and at the wrap.
  EXPECT_EQ(def.TrackData[1], Repeat("0110", 64));
  EXPECT_EQ(def.TrackData[8], std::string(128, '0') + std::string(128, '1'));
}

TEST(MakeGrayTracks, EveryCountIsTheReflectedGrayCode) {
  // Character v+1 of track t is bit t-1 of v ^ (v >> 1), and neighbouring
  // positions (cyclically) differ in exactly one track.
  for (int n = 1; n <= 8; ++n) {
    WheelDef def;
    MakeGrayTracks(def, n);
    const int positions = 1 << n;
    for (int v = 0; v < positions; ++v) {
      // For v = 2 this is 2 ^ 1 = 3, so tracks 1 and 2 read 1 there and the higher ones 0.
      const int gray = v ^ (v >> 1);
      int changed = 0;
      // The modulo pairs the last position with the first, as on a closed circle: with n = 3,
      // position 7 has code 100 and position 0 has 000, one track apart.
      const int next = (v + 1) % positions;
      for (int t = 1; t <= n; ++t) {
        ASSERT_EQ(def.TrackData[t].size(), static_cast<size_t>(positions));
        EXPECT_EQ(def.TrackData[t][v], ((gray >> (t - 1)) & 1) ? '1' : '0')
            << "n " << n << " track " << t << " position " << v;
        changed += def.TrackData[t][v] != def.TrackData[t][next];
      }
      if (n > 1) {
        EXPECT_EQ(changed, 1) << "n " << n << " position " << v;
      }
    }
    for (int t = n + 1; t <= 8; ++t) EXPECT_TRUE(def.TrackData[t].empty());
  }
}

TEST(MakeGrayTracks, AppendsAndIgnoresCountsOutOfRange) {
  WheelDef def;
  // A leading character tells appending from overwriting: the result must be "x01", not "01".
  def.TrackData[1].assign(1, 'x');
  MakeGrayTracks(def, 1);
  EXPECT_EQ(def.TrackData[1], "x01");
  WheelDef untouched;
  MakeGrayTracks(untouched, 0);
  MakeGrayTracks(untouched, 9);
  for (const auto& s : untouched.TrackData) EXPECT_TRUE(s.empty());
}

TEST(PowerOfTwo, Values) {
  EXPECT_EQ(PowerOfTwo(0), 1);
  EXPECT_EQ(PowerOfTwo(1), 2);
  EXPECT_EQ(PowerOfTwo(8), 256);
  EXPECT_EQ(PowerOfTwo(-3), 1);
  EXPECT_EQ(PowerOfTwo(30), 1 << 30);
  // The single bit leaves the 32-bit word after 32 doublings, so the count must be bounded before
  // any shift or loop uses it.
  EXPECT_EQ(PowerOfTwo(INT32_MAX), 0);  // wraps like repeated 32-bit doubling, at once
}

TEST(CellStrings, BasicPatterns) {
  EXPECT_EQ(AlternatingString(0), "");
  EXPECT_EQ(AlternatingString(-5), "");
  EXPECT_EQ(AlternatingString(6), "010101");
  EXPECT_EQ(IndexString(0), "");
  EXPECT_EQ(IndexString(5), "10000");
  // Old contents must be replaced here, even for a count of 0, whereas MakeGrayTracks appends.
  std::string i = "junk", q = "junk";
  QuadraturePair(0, i, q);
  EXPECT_EQ(i, "");
  EXPECT_EQ(q, "");
  // For an even count Q is I shifted by one cell.
  QuadraturePair(6, i, q);
  ASSERT_EQ(i.size(), 12u);
  EXPECT_EQ(q, i.substr(11) + i.substr(0, 11));
}

}  // namespace
