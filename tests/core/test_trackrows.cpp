/*
 * Pins down how the track rows are arranged for a wheel type and a track count. Each
 * TrackRowsArrangement is flattened by Describe into one line of text, so a single string
 * comparison covers the rows, the labels, the No Code range and the direction flag together. A
 * table covers valid counts, a second test covers counts outside the range, and the last one
 * checks the minimum that decides when a count is raised.
 */
#include <gtest/gtest.h>

#include <string>

#include "wheel/TrackRows.h"

using namespace tarvex;

namespace {

// One row as two characters plus the read-only text:
//   No Code box: '.' hidden, 'N' shown and enabled, 'n' shown and greyed;
//   track box:   '.' hidden, 'e' 42-pixel count box, 'w' 635-pixel string box,
//                'r' read-only 42-pixel count box followed by its text.
// Then the No Code range, the labels (hidden ones as '-') and the direction.
std::string Describe(const TrackRowsArrangement& a) {
  // The count printed is the arranged one: "2R" for wtIndex with 1 means that 1 was raised to 2.
  // An "X" marks a count out of range.
  std::string s = std::to_string(a.Count) + (a.Raised ? "R" : "") + (a.CountInRange ? "" : "X") + ":";
  // Rows counts from 1. All rows are printed, not just the first Count, so anything left showing
  // beyond the count breaks the comparison.
  for (int i = 1; i <= kMaxTracks; ++i) {
    const TrackRowState& r = a.Rows[i];
    s += ' ';
    s += !r.NoCodeVisible ? '.' : (r.NoCodeEnabled ? 'N' : 'n');
    if (!r.EditVisible) {
      s += '.';
    } else if (r.EditWidth == kNarrowTrackBox && std::string(r.EditHint) == kCellsHint) {
      s += r.EditReadOnly ? 'r' : 'e';
    } else if (r.EditWidth == kWideTrackBox && std::string(r.EditHint) == kStringHint &&
               !r.EditReadOnly) {
      s += 'w';
    } else {
      // No expected string holds a '?', so any other mix of width, hint and read-only state, such
      // as a read-only wide box, fails.
      s += '?';
    }
    // Added for hidden rows too, so text left in a hidden box is caught.
    s += r.EditText;
  }
  // The range can't be read off the row letters: wtUnencoded with 4 shows a greyed box in row 1
  // yet gives 2-4, while wtIndex with 3 gives 3-3 for a greyed box.
  s += " | " + std::to_string(a.FirstNoCodeRow) + "-" + std::to_string(a.LastNoCodeRow) + " |";
  s += " [" + (a.CodeLabelVisible ? a.CodeLabel : "-") + "][" +
       (a.IndexLabelVisible ? a.IndexLabel : "-") + "][" + (a.QuadLabelVisible ? a.QuadLabel : "-") +
       "]";
  s += a.DirectionEnabled ? " dir" : "";
  return s;
}

// n is the count asked for, which may differ from the one in expected: wtQuadIndex with 1 expects
// "3R".
struct RowsCase {
  int32_t type;
  int32_t n;
  const char* expected;
};

// Counts below a type's minimum must give the same rows as the minimum itself, differing only in
// the "R": compare wtGray with 1 and with 2.
TEST(ArrangeTrackRows, EveryTypeAndCount) {
  const RowsCase cases[] = {
      {wtUnencoded, 1, "1: ne .. .. .. .. .. .. .. | 0-0 | [-][-][-]"},
      {wtUnencoded, 2, "2: ne Ne .. .. .. .. .. .. | 2-2 | [-][-][-]"},
      {wtUnencoded, 3, "3: ne Ne Ne .. .. .. .. .. | 2-3 | [-][-][-]"},
      {wtUnencoded, 4, "4: ne Ne Ne Ne .. .. .. .. | 2-4 | [-][-][-]"},
      {wtUnencoded, 8, "8: ne Ne Ne Ne Ne Ne Ne Ne | 2-8 | [-][-][-]"},
      {wtIndex, 1, "2R: .e .. .. .. .. .. .. .. | 0-0 | [ Code Track][Index Track][-]"},
      {wtIndex, 2, "2: .e .. .. .. .. .. .. .. | 0-0 | [ Code Track][Index Track][-]"},
      {wtIndex, 3, "3: .e .. n. .. .. .. .. .. | 3-3 | [ Code Track][Index Track][-]"},
      {wtIndex, 4, "4: .e .. n. n. .. .. .. .. | 3-4 | [ Code Track][Index Track][-]"},
      {wtIndex, 8, "8: .e .. n. n. n. n. n. n. | 3-8 | [ Code Track][Index Track][-]"},
      {wtQuad, 1, "2R: .e .. .. .. .. .. .. .. | 0-0 | [        I Track][       Q Track][-]"},
      {wtQuad, 2, "2: .e .. .. .. .. .. .. .. | 0-0 | [        I Track][       Q Track][-]"},
      {wtQuad, 3, "3: .e .. n. .. .. .. .. .. | 3-3 | [        I Track][       Q Track][-]"},
      {wtQuad, 4, "4: .e .. n. n. .. .. .. .. | 3-4 | [        I Track][       Q Track][-]"},
      {wtQuad, 8, "8: .e .. n. n. n. n. n. n. | 3-8 | [        I Track][       Q Track][-]"},
      {wtQuadIndex, 1,
       "3R: .e .. .. .. .. .. .. .. | 0-0 | [        I Track][       Q Track][Index Track]"},
      {wtQuadIndex, 2,
       "3R: .e .. .. .. .. .. .. .. | 0-0 | [        I Track][       Q Track][Index Track]"},
      {wtQuadIndex, 3,
       "3: .e .. .. .. .. .. .. .. | 0-0 | [        I Track][       Q Track][Index Track]"},
      {wtQuadIndex, 4,
       "4: .e .. .. n. .. .. .. .. | 4-4 | [        I Track][       Q Track][Index Track]"},
      {wtQuadIndex, 8,
       "8: .e .. .. n. n. n. n. n. | 4-8 | [        I Track][       Q Track][Index Track]"},
      {wtGray, 1, "2R: .r4 .r2 .. .. .. .. .. .. | 0-0 | [-][-][-] dir"},
      {wtGray, 2, "2: .r4 .r2 .. .. .. .. .. .. | 0-0 | [-][-][-] dir"},
      {wtGray, 3, "3: .r8 .r4 .r2 .. .. .. .. .. | 0-0 | [-][-][-] dir"},
      {wtGray, 4, "4: .r16 .r8 .r4 .r2 .. .. .. .. | 0-0 | [-][-][-] dir"},
      {wtGray, 8, "8: .r256 .r128 .r64 .r32 .r16 .r8 .r4 .r2 | 0-0 | [-][-][-] dir"},
      {wtBinary, 1, "2R: .r4 .r2 .. .. .. .. .. .. | 0-0 | [-][-][-] dir"},
      {wtBinary, 2, "2: .r4 .r2 .. .. .. .. .. .. | 0-0 | [-][-][-] dir"},
      {wtBinary, 3, "3: .r8 .r4 .r2 .. .. .. .. .. | 0-0 | [-][-][-] dir"},
      {wtBinary, 4, "4: .r16 .r8 .r4 .r2 .. .. .. .. | 0-0 | [-][-][-] dir"},
      {wtBinary, 8, "8: .r256 .r128 .r64 .r32 .r16 .r8 .r4 .r2 | 0-0 | [-][-][-] dir"},
      {wtCustom, 1, "1: nw .. .. .. .. .. .. .. | 0-0 | [-][-][-]"},
      {wtCustom, 2, "2: nw Nw .. .. .. .. .. .. | 2-2 | [-][-][-]"},
      {wtCustom, 3, "3: nw Nw Nw .. .. .. .. .. | 2-3 | [-][-][-]"},
      {wtCustom, 4, "4: nw Nw Nw Nw .. .. .. .. | 2-4 | [-][-][-]"},
      {wtCustom, 8, "8: nw Nw Nw Nw Nw Nw Nw Nw | 2-8 | [-][-][-]"},
      // No type selected: the rows stay reset, and nothing is raised.
      {-1, 1, "1: .. .. .. .. .. .. .. .. | 0-0 | [-][-][-]"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Describe(ArrangeTrackRows(c.type, c.n)), c.expected) << "type " << c.type << " n " << c.n;
}

TEST(ArrangeTrackRows, CountOutOfRangeHidesEverything) {
  // The types run one past each end of the valid numbers, since a bad count must win whatever the
  // type is.
  for (int32_t type = -1; type <= kWheelTypeCount; ++type)
    for (int32_t n : {0, 9, -1, INT32_MIN, INT32_MAX}) {
      const TrackRowsArrangement a = ArrangeTrackRows(type, n);
      // The bad count is reported as given: 0 stays "0X" and is not raised to the type's minimum.
      EXPECT_EQ(Describe(a), std::to_string(n) + "X: .. .. .. .. .. .. .. .. | 0-0 | [-][-][-]")
          << "type " << type;
      EXPECT_FALSE(a.Raised);
    }
}

TEST(MinimumTrackCount, ByType) {
  // Indexed by the type's number. If kWheelTypeCount grows and no value is added here, the new
  // slot is 0.
  const int32_t expected[kWheelTypeCount] = {1, 2, 2, 3, 2, 2, 1};
  for (int32_t t = 0; t < kWheelTypeCount; ++t) EXPECT_EQ(MinimumTrackCount(t), expected[t]) << t;
  // With no type selected the minimum is 1, which is why the table's -1 case has no "R".
  EXPECT_EQ(MinimumTrackCount(-1), 1);
}

}  // namespace
