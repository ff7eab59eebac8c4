/*
 * Feeds typed entry texts to ValidateEntries and checks what it gives back: the bool, the
 * EntryReport and the WheelDef it fills. Most inputs start from one valid wheel that a lambda
 * alters, and Describe folds a report into one string for the tables to compare. Fixed tables
 * settle which error is reported first and what an accepted entry leaves in the record; later
 * tests pass in used or pre-filled records to show what a refusal has written. Two seeded random
 * runs then check the cell bound and the record's invariants. Tracks and rows count from 1, so
 * slot 0 stays unused.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "wheel/EntryRules.h"
#include "wheel/NumParse.h"
#include "wheel/TrackRows.h"

using namespace tarvex;

namespace {

// A valid one-track "Unencoded" wheel; each case changes what it needs.
EntryInput Base() {
  // DecimalSep is left at its default, under which "2.0" and "0.5" must parse; a case that sets a
  // comma has to rewrite both diameters to be accepted.
  EntryInput in;
  in.ODText = "2.0";
  in.IDText = "0.5";
  in.PixInText = "1200";
  in.NumTracksText = "1";
  in.WheelType = wtUnencoded;
  in.RowText[1] = "4";
  return in;
}

// The change works on a fresh copy of the base entry, so no case sees another's edits. It runs
// while the table is being built, so a lambda may capture locals of the test by reference.
EntryInput With(std::function<void(EntryInput&)> change) {
  EntryInput in = Base();
  change(in);
  return in;
}

// For an edit box the result holds both its number and its text, so a right message on the wrong
// box still fails the comparison. A kind added to EntryError needs a branch here and an expected
// string below.
std::string Describe(const EntryReport& r) {
  switch (r.Kind) {
    case EntryError::None: return "ok";
    case EntryError::EditBox: return "box " + std::to_string(r.Box) + " \"" + r.Text + "\"";
    case EntryError::IDGreater: return kIDGreaterText;
    case EntryError::TooLarge: return kTooLargeText;
    case EntryError::TrackData: return kTrackDataText;
  }
  // Reached only when Kind holds a value that no branch names.
  return "?";
}

// These must match the format of Describe exactly, with the quotes and the leading blank of " >
// 0.1" and " > 0"; "1 to 8" has no such blank. The boxes are numbered 1 track count, 2 outer
// diameter, 3 inner diameter and 4 resolution.
const std::string kOD = "box 2 \" > 0.1\"";
const std::string kID = "box 3 \" > 0.1\"";
const std::string kPix = "box 4 \" > 0\"";
const std::string kTracks = "box 1 \"1 to 8\"";
const std::string kGreater = kIDGreaterText;
const std::string kLarge = kTooLargeText;
const std::string kData = kTrackDataText;

// The report string also settles the expected return value: "ok" means that ValidateEntries must
// return true, and every other string that it must return false.
struct ReportCase {
  const char* name;
  EntryInput in;
  std::string report;
};

TEST(ValidateEntries, FirstReportInOrder) {
  // One character past the bound and made of legal digits, so its length alone is what gets it
  // refused.
  const std::string huge(kMaxTrackCells + 1, '1');
  // The size limit is 28800 pixels across: 12000 x 2.4 gives just that and passes, while 12001 x
  // 2.4 = 28802.4 does not. Checks run in the order diameters, resolution, size, track count,
  // rows, so a case aimed at a late check must keep the earlier fields valid.
  const ReportCase cases[] = {
      // Diameters.
      {"EqualDiameters", With([](auto& e) { e.ODText = "2"; e.IDText = "2"; }), kGreater},
      {"InnerLarger", With([](auto& e) { e.IDText = "3"; }), kGreater},
      {"OuterIsPointOne", With([](auto& e) { e.ODText = "0.1"; }), kOD},
      {"InnerIsPointOne", With([](auto& e) { e.ODText = "0.15"; e.IDText = "0.1"; }), kID},
      {"OuterEmpty", With([](auto& e) { e.ODText = ""; }), kOD},
      {"OuterBlank", With([](auto& e) { e.ODText = "  "; }), kOD},
      {"OuterNegative", With([](auto& e) { e.ODText = "-2"; }), kOD},
      {"OuterBeyondFloat", With([](auto& e) { e.ODText = "1e39"; }), kOD},
      {"OuterNan", With([](auto& e) { e.ODText = "nan"; }), kOD},
      {"OuterShowsReport", With([](auto& e) { e.ODText = " > 0.1"; }), kOD},
      {"InnerEmpty", With([](auto& e) { e.IDText = ""; }), kID},
      {"InnerInf", With([](auto& e) { e.IDText = "inf"; }), kID},
      {"CommaWithPointLocale", With([](auto& e) { e.ODText = "2,0"; }), kOD},
      {"PointWithCommaLocale", With([](auto& e) { e.DecimalSep = ','; e.IDText = "0,5"; }), kOD},
      {"CommaLocale", With([](auto& e) { e.DecimalSep = ','; e.ODText = "2,0"; e.IDText = "0,5"; }),
       "ok"},
      // Resolution and size.
      {"ZeroPpi", With([](auto& e) { e.PixInText = "0"; }), kPix},
      {"NegativePpi", With([](auto& e) { e.PixInText = "-1200"; }), kPix},
      {"DecimalPpi", With([](auto& e) { e.PixInText = "1200.0"; }), kPix},
      {"PpiBeyondInt32", With([](auto& e) { e.PixInText = "2147483648"; }), kPix},
      {"EmptyPpi", With([](auto& e) { e.PixInText = ""; }), kPix},
      {"AtTheLimit", With([](auto& e) { e.PixInText = "12000"; e.ODText = "2.4"; }), "ok"},
      {"OnePastTheLimit", With([](auto& e) { e.PixInText = "12001"; e.ODText = "2.4"; }), kLarge},
      {"TieToEvenAtLimit", With([](auto& e) { e.PixInText = "57601"; e.ODText = "0.5";
                                               // 57601 x 0.5 is 28800.5, a tie that rounds to the
                                               // even 28800 and so passes. The inner diameter has
                                               // to drop as well, since the base value 0.5 would
                                               // equal the outer one and be reported first.
                                               e.IDText = "0.25"; }), "ok"},
      {"HugeProduct", With([](auto& e) { e.PixInText = "2147483647"; e.ODText = "3.4e38"; }),
       kLarge},
      // Track count.
      {"NineTracks", With([](auto& e) { e.NumTracksText = "9"; }), kTracks},
      {"ZeroTracks", With([](auto& e) { e.NumTracksText = "0"; }), kTracks},
      {"EmptyTracks", With([](auto& e) { e.NumTracksText = ""; }), kTracks},
      {"TracksShowReport", With([](auto& e) { e.NumTracksText = "1 to 8"; }), kTracks},
      // Order: only the first error is reported.
      {"TooLargeBeforeTracks", With([](auto& e) { e.PixInText = "12001"; e.ODText = "2.4";
                                                   // Both fields are wrong here; the size is checked
                                                   // before the track count, so the 9 is not reported.
                                                   e.NumTracksText = "9"; }), kLarge},
      {"BadOuterBeforeTracks", With([](auto& e) { e.ODText = "x"; e.NumTracksText = "12"; }), kOD},
      {"EqualBeforePpi", With([](auto& e) { e.IDText = "2.0"; e.PixInText = "0"; }), kGreater},
      {"TracksBeforeRows", With([](auto& e) { e.NumTracksText = "9"; e.RowText[1] = ""; }), kTracks},
      // Track rows.
      {"UnencodedZero", With([](auto& e) { e.RowText[1] = "0"; }), kData},
      {"UnencodedNegative", With([](auto& e) { e.RowText[1] = "-4"; }), kData},
      {"UnencodedEmpty", With([](auto& e) { e.RowText[1] = ""; }), kData},
      {"UnencodedLetters", With([](auto& e) { e.RowText[1] = "4x"; }), kData},
      {"UnencodedMarkedRowNotRead",
       With([](auto& e) { e.NumTracksText = "2"; e.RowText[2] = "junk"; e.NoCode[2] = true; }), "ok"},
      {"UnencodedAtBound", With([](auto& e) { e.RowText[1] = std::to_string(kMaxTrackCells); }), "ok"},
      {"UnencodedPastBound",
       With([](auto& e) { e.RowText[1] = std::to_string(kMaxTrackCells + 1); }), kData},
      {"UnencodedInt32Max", With([](auto& e) { e.RowText[1] = "2147483647"; }), kData},
      {"IndexOnlyRowOneRead", With([](auto& e) { e.WheelType = wtIndex; e.NumTracksText = "3";
                                                  e.RowText[2] = "x"; e.RowText[3] = "y"; }), "ok"},
      {"IndexBadRowOne", With([](auto& e) { e.WheelType = wtIndex; e.NumTracksText = "2";
                                             e.RowText[1] = "1.5"; }), kData},
      {"QuadAtHalfBound", With([](auto& e) { e.WheelType = wtQuad; e.NumTracksText = "2";
                                              // Quadrature tracks get twice the count entered in
                                              // row 1, so the largest entry allowed is half the
                                              // cell bound.
                                              e.RowText[1] = std::to_string(kMaxTrackCells / 2); }),
       "ok"},
      {"QuadPastHalfBound",
       With([](auto& e) { e.WheelType = wtQuad; e.NumTracksText = "2";
                          // Below the bound as typed, past it once doubled. A check of the typed
                          // number alone would let it through.
                          e.RowText[1] = std::to_string(kMaxTrackCells / 2 + 1); }), kData},
      {"QuadInt32Max", With([](auto& e) { e.WheelType = wtQuad; e.NumTracksText = "2";
                                           // This parses as an int32, but doubling it would
                                           // overflow, so the bound has to be tested without doing
                                           // that multiplication in 32 bits.
                                           e.RowText[1] = "2147483647"; }), kData},
      {"QuadIndexPastHalfBound",
       With([](auto& e) { e.WheelType = wtQuadIndex; e.NumTracksText = "3";
                          e.RowText[1] = std::to_string(kMaxTrackCells / 2 + 1); }), kData},
      {"QuadIndexZero", With([](auto& e) { e.WheelType = wtQuadIndex; e.NumTracksText = "3";
                                            e.RowText[1] = "0"; }), kData},
      {"CustomDigitTwo", With([](auto& e) { e.WheelType = wtCustom; e.RowText[1] = "1021"; }), kData},
      {"CustomEmptyUnmarked", With([](auto& e) { e.WheelType = wtCustom; e.NumTracksText = "2";
                                                  e.RowText[1] = "10"; e.RowText[2] = ""; }), kData},
      {"CustomAllMarked", With([](auto& e) { e.WheelType = wtCustom; e.RowText[1] = "10";
                                              // The row text "10" is valid by itself; the entry is
                                              // refused because its only track is marked and no
                                              // coded track is left.
                                              e.NoCode[1] = true; }), kData},
      {"CustomBlankInside", With([](auto& e) { e.WheelType = wtCustom; e.RowText[1] = "1 0"; }), kData},
      {"CustomTooLong", With([&](auto& e) { e.WheelType = wtCustom; e.RowText[1] = huge; }), kData},
      {"BinaryRowsNotChecked", With([](auto& e) { e.WheelType = wtBinary; e.NumTracksText = "2";
                                                   e.RowText[1] = "4"; e.RowText[2] = "2"; }), "ok"},
      {"BinaryRowWithoutNumber", With([](auto& e) { e.WheelType = wtBinary; e.NumTracksText = "2";
                                                     // Binary rows must at least hold a number, unlike
                                                     // the Gray rows of the next case, where "junk" is
                                                     // accepted because the cells follow from the track
                                                     // count alone.
                                                     e.RowText[1] = ""; e.RowText[2] = "2"; }), kData},
      {"GrayIgnoresRows", With([](auto& e) { e.WheelType = wtGray; e.NumTracksText = "2";
                                              e.RowText[1] = "junk"; }), "ok"},
      {"NoTypeSelected", With([](auto& e) { e.WheelType = -1; }), kData},
      {"NoTypeAllMarked", With([](auto& e) { e.WheelType = -1; e.NoCode[1] = true; }), kData},
      {"TypeOutOfRange", With([](auto& e) { e.WheelType = 7; }), kData},
  };
  for (const auto& c : cases) {
    WheelDef def;
    EntryReport report;
    report.Kind = EntryError::TooLarge;  // must be overwritten either way
    const bool ok = ValidateEntries(c.in, def, report);
    EXPECT_EQ(Describe(report), c.report) << c.name;
    EXPECT_EQ(ok, c.report == "ok") << c.name;
  }
}

// The vectors start at track 1, so element i - 1 belongs to track i. The length of cells is also
// the expected NumTracks, so blank and cells need one element for each track, as does data when it
// isn't empty.
struct RecordCase {
  const char* name;
  EntryInput in;
  std::vector<bool> blank;      // BlankTrack[1..n]
  std::vector<int32_t> cells;   // TrackCells[1..n]
  std::vector<std::string> data;  // TrackData[1..n]; empty vector: lengths only
};

TEST(ValidateEntries, FilledRecord) {
  // The strings can be worked out by hand. Gray with 3 tracks runs through the codes 0, 1, 3, 2,
  // 6, 7, 5, 4, and track 1 is their lowest bit: 01100110. Quadrature with index and a count of 3
  // gives 6 cells: track 1 repeats 0011, track 2 repeats 1001, a shift of one cell, and both are
  // cut off at 6; the index track has 3 cells with one filled.
  const RecordCase cases[] = {
      {"UnencodedMarkedMiddle",
       With([](auto& e) { e.NumTracksText = "3"; e.RowText = {"", "100", "77", "36"};
                          // The first element fills the unused slot 0. Row 2 holds a usable 77,
                          // yet its mark wins: the track ends up blank with 0 cells.
                          e.NoCode[2] = true; }),
       {false, true, false}, {100, 0, 36}, {}},
      {"QuadFiveTracks",
       With([](auto& e) { e.WheelType = wtQuad; e.NumTracksText = "5";
                          // Only row 1 counts: 50 becomes 100 cells in tracks 1 and 2. Tracks 3 to
                          // 5 come out blank although nobody marked them, and their texts, even
                          // the "x", do no harm.
                          e.RowText = {"", "50", "9", "x", "", "7"}; }),
       {false, false, true, true, true}, {100, 100, 0, 0, 0}, {}},
      {"QuadIndexThree",
       With([](auto& e) { e.WheelType = wtQuadIndex; e.NumTracksText = "3"; e.RowText[1] = "3"; }),
       {false, false, false}, {6, 6, 3}, {"001100", "100110", "100"}},
      {"IndexFour",
       With([](auto& e) { e.WheelType = wtIndex; e.NumTracksText = "4"; e.RowText[1] = " +4"; }),
       {false, false, true, true}, {4, 4, 0, 0}, {"0101", "1000", "", ""}},
      {"GrayThree", With([](auto& e) { e.WheelType = wtGray; e.NumTracksText = "3"; }),
       {false, false, false}, {8, 8, 8}, {"01100110", "00111100", "00001111"}},
      {"GrayEight", With([](auto& e) { e.WheelType = wtGray; e.NumTracksText = "8"; }),
       std::vector<bool>(8, false), std::vector<int32_t>(8, 256), {}},
      {"BinaryFour",
       With([](auto& e) { e.WheelType = wtBinary; e.NumTracksText = "4";
                          // Track i of n has 2^(n+1-i) cells, so 4 tracks need 16, 8, 4 and 2. The
                          // window's rows carry these numbers, and the record takes them over.
                          e.RowText = {"", "16", "8", "4", "2"}; }),
       {false, false, false, false}, {16, 8, 4, 2}, {}},
      {"BinaryThree",
       With([](auto& e) { e.WheelType = wtBinary; e.NumTracksText = "3";
                          e.RowText = {"", "8", "4", "2"}; }),
       {false, false, false}, {8, 4, 2}, {"01010101", "0101", "01"}},
      {"CustomOwnLengths",
       With([](auto& e) { e.WheelType = wtCustom; e.NumTracksText = "2";
                          // A custom row is the cell string itself, so the cell count is the
                          // length of its text, and tracks may differ in length.
                          e.RowText = {"", "1100", "10"}; }),
       {false, false}, {4, 2}, {"1100", "10"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WheelDef def;
    EntryReport report;
    // A refusal ends the whole test here, because the record of a refused entry can't be compared;
    // the trace above names the case.
    ASSERT_TRUE(ValidateEntries(c.in, def, report)) << Describe(report);
    const int n = static_cast<int>(c.cells.size());
    ASSERT_EQ(def.NumTracks, n);
    for (int i = 1; i <= n; ++i) {
      EXPECT_EQ(def.BlankTrack[i], c.blank[i - 1]) << "track " << i;
      EXPECT_EQ(def.TrackCells[i], c.cells[i - 1]) << "track " << i;
      EXPECT_EQ(def.TrackData[i].size(), static_cast<size_t>(c.cells[i - 1])) << "track " << i;
      if (!c.data.empty()) {
        EXPECT_EQ(def.TrackData[i], c.data[i - 1]) << "track " << i;
      }
    }
    // Slots past the track count must be cleared, not just ignored.
    for (int i = n + 1; i <= kMaxTracks; ++i) {
      EXPECT_FALSE(def.BlankTrack[i]);
      EXPECT_EQ(def.TrackCells[i], 0);
      EXPECT_TRUE(def.TrackData[i].empty());
    }
  }
}

TEST(ValidateEntries, CopiesScalars) {
  // The blanks around 0.25 and before 600 are deliberate: the numbers must parse in spite of them.
  const EntryInput in = With([](auto& e) {
    e.ODText = "2.4"; e.IDText = " 0.25 "; e.PixInText = "  600"; e.Direction = 1; e.NegImage = true;
  });
  WheelDef def;
  EntryReport report;
  ASSERT_TRUE(ValidateEntries(in, def, report));
  EXPECT_EQ(def.WheelType, wtUnencoded);
  // An exact comparison is right here: 2.4 has no exact binary form, so the parser must arrive at
  // the same nearest float as the compiler does for the literal.
  EXPECT_EQ(def.OuterDia, 2.4f);
  EXPECT_EQ(def.InnerDia, 0.25f);
  EXPECT_EQ(def.PixPerIn, 600);
  EXPECT_EQ(def.Direction, 1);
  EXPECT_TRUE(def.NegImage);
}

TEST(ValidateEntries, NothingOfALargerWheelSurvives) {
  WheelDef def;
  EntryReport report;
  // Row 4 is marked so that a stale BlankTrack flag would show up as well as stale counts and
  // strings.
  const EntryInput six = With([](auto& e) {
    e.NumTracksText = "6"; e.RowText = {"", "10", "20", "30", "40", "50", "60"}; e.NoCode[4] = true;
  });
  ASSERT_TRUE(ValidateEntries(six, def, report));
  // Makes sure slot 6 was really filled; otherwise finding it empty after the second call would
  // prove nothing.
  ASSERT_EQ(def.TrackCells[6], 60);
  const EntryInput two = With([](auto& e) { e.NumTracksText = "2"; e.RowText = {"", "5", "7"}; });
  ASSERT_TRUE(ValidateEntries(two, def, report));
  EXPECT_EQ(def.NumTracks, 2);
  for (int i = 3; i <= kMaxTracks; ++i) {
    EXPECT_EQ(def.TrackCells[i], 0) << i;
    EXPECT_FALSE(def.BlankTrack[i]) << i;
    EXPECT_TRUE(def.TrackData[i].empty()) << i;
  }
}

// The values differ from those the tests enter (7 tracks, diameter 9, 77 pixels per inch), so a
// field that was written can be told from one left alone. InnerDia, Direction and NegImage keep
// their defaults and can't serve as markers.
WheelDef Sentinel() {
  WheelDef def;
  def.WheelType = 5;
  def.NumTracks = 7;
  def.OuterDia = 9.0f;
  def.PixPerIn = 77;
  for (int i = 1; i <= kMaxTracks; ++i) {
    def.TrackCells[i] = 3;
    def.TrackData[i] = "101";
    def.BlankTrack[i] = true;
  }
  return def;
}

TEST(ValidateEntries, EarlyFailureLeavesRecordUntouched) {
  // One failure from each early stage: the diameters, the track count and the row texts. All three
  // must return before the first write to the record.
  const EntryInput inputs[] = {
      With([](auto& e) { e.ODText = "x"; }),
      With([](auto& e) { e.NumTracksText = "9"; }),
      With([](auto& e) { e.RowText[1] = "abc"; }),  // the row check, before the copy
  };
  for (const auto& in : inputs) {
    WheelDef def = Sentinel();
    EntryReport report;
    EXPECT_FALSE(ValidateEntries(in, def, report));
    const WheelDef ref = Sentinel();
    EXPECT_EQ(def.NumTracks, ref.NumTracks);
    EXPECT_EQ(def.OuterDia, ref.OuterDia);
    EXPECT_EQ(def.TrackCells, ref.TrackCells);
    EXPECT_EQ(def.TrackData, ref.TrackData);
    EXPECT_EQ(def.BlankTrack, ref.BlankTrack);
  }
}

TEST(ValidateEntries, CellCountFailureRewritesPartly) {
  // Track 3 holds 0: the copy and the counts are done, no string is built.
  const EntryInput in = With([](auto& e) {
    // "0" is a number, so it passes the row check that stops "abc"; the count is refused only
    // after the scalars have been copied. That is why the record is changed here and not in the
    // test above.
    e.NumTracksText = "3"; e.RowText = {"", "12", "", "0"}; e.NoCode[2] = true; e.Direction = 1;
  });
  WheelDef def = Sentinel();
  EntryReport report;
  ASSERT_FALSE(ValidateEntries(in, def, report));
  EXPECT_EQ(report.Kind, EntryError::TrackData);
  EXPECT_EQ(def.WheelType, wtUnencoded);
  EXPECT_EQ(def.NumTracks, 3);
  EXPECT_EQ(def.OuterDia, 2.0f);
  EXPECT_EQ(def.PixPerIn, 1200);
  EXPECT_EQ(def.Direction, 1);
  // Slot 0 comes first, so 12 is track 1. Track 2 is 0 because it is marked, track 3 because 0 was
  // entered, and the rest because the old 3s were cleared.
  const std::array<int32_t, 9> cells = {0, 12, 0, 0, 0, 0, 0, 0, 0};
  const std::array<bool, 9> blank = {false, false, true, false, false, false, false, false, false};
  EXPECT_EQ(def.TrackCells, cells);
  EXPECT_EQ(def.BlankTrack, blank);
  // The old "101" must be gone from every slot, so that no string is left beside a count it
  // doesn't fit.
  for (const auto& s : def.TrackData) EXPECT_TRUE(s.empty());
}

TEST(ValidateEntries, HugeQuadratureCountKeepsItsEnteredValue) {
  // Refused before any string is built; the doubling never happens.
  const EntryInput in = With([](auto& e) {
    // 2000000000 fits an int32 but its double does not. Finding the entered number in the record
    // shows that the refusal came first.
    e.WheelType = wtQuad; e.NumTracksText = "2"; e.RowText[1] = "2000000000";
  });
  WheelDef def;
  EntryReport report;
  ASSERT_FALSE(ValidateEntries(in, def, report));
  EXPECT_EQ(def.TrackCells[1], 2000000000);
  EXPECT_TRUE(def.TrackData[1].empty());
}

// The cell bound holds for every input of the function, not only for those
// the window can produce: with every coded row of the index and quadrature
// types marked "No Code", or a track count below the type's minimum, the one
// count of row 1 still builds tracks 1 to 3 and is refused past the bound.
// Random raw entries (marks anywhere, counts as typed) never build a string
// longer than the bound.
TEST(ValidateEntries, CellBoundHoldsWhateverTheMarksAndCounts) {
  // Within the bound as typed and past it when doubled, whereas huge is past it either way.
  const std::string past = std::to_string(kMaxTrackCells / 2 + 1);
  const std::string huge = "500000000";
  const struct {
    const char* name;
    int32_t type;
    const char* tracks;
    std::vector<int> marked;
    std::string count;
    bool ok;
  } cases[] = {
      {"IndexBothMarked", wtIndex, "2", {1, 2}, huge, false},
      {"IndexBothMarkedPastBound", wtIndex, "2", {1, 2}, std::to_string(kMaxTrackCells + 1), false},
      {"IndexBothMarkedAtBound", wtIndex, "2", {1, 2}, std::to_string(kMaxTrackCells), true},
      {"IndexOneTrack", wtIndex, "1", {}, huge, false},
      {"IndexOneTrackMarked", wtIndex, "1", {1}, huge, false},
      {"QuadBothMarked", wtQuad, "2", {1, 2}, huge, false},
      {"QuadBothMarkedPastHalf", wtQuad, "2", {1, 2}, past, false},
      {"QuadOneTrackMarked", wtQuad, "1", {1}, huge, false},
      {"QuadIndexAllMarked", wtQuadIndex, "3", {1, 2, 3}, huge, false},
      {"QuadIndexTwoTracks", wtQuadIndex, "2", {1, 2}, past, false},
      {"QuadIndexAllMarkedAtHalf", wtQuadIndex, "3", {1, 2, 3}, std::to_string(kMaxTrackCells / 2),
       true},
  };
  for (const auto& c : cases) {
    EntryInput in = Base();
    in.WheelType = c.type;
    in.NumTracksText = c.tracks;
    in.RowText[1] = c.count;
    for (int row : c.marked) in.NoCode[row] = true;
    WheelDef def;
    EntryReport report;
    EXPECT_EQ(ValidateEntries(in, def, report), c.ok) << c.name;
    EXPECT_EQ(Describe(report), c.ok ? "ok" : kData) << c.name;
    // Checked for refused entries too, since a refusal may leave a partly written record.
    for (const auto& s : def.TrackData) EXPECT_LE(s.size(), size_t(kMaxTrackCells)) << c.name;
  }

  const std::vector<std::string> counts = {"0", "-5", "1", "7", "50000", "50001", "100000",
                                           "100001", "500000000", "2147483647", "x", ""};
  // The fixed seed and plain remainders give the same entries with every standard library, which
  // the library's distributions would not promise, so a failure can be repeated.
  std::mt19937 rng(9);
  for (int iteration = 0; iteration < 5000; ++iteration) {
    EntryInput in = Base();
    in.WheelType = static_cast<int32_t>(rng() % kWheelTypeCount);
    in.NumTracksText = std::to_string(1 + rng() % kMaxTracks);
    for (int i = 1; i <= kMaxTracks; ++i) {
      in.RowText[i] = counts[rng() % counts.size()];
      in.NoCode[i] = rng() % 2 == 0;
    }
    WheelDef def;
    EntryReport report;
    (void)ValidateEntries(in, def, report);
    // The return value is ignored on purpose: the limit on string length has to hold whether or
    // not the entry was accepted.
    for (int i = 1; i <= kMaxTracks; ++i)
      ASSERT_LE(def.TrackData[i].size(), size_t(kMaxTrackCells))
          << "type " << in.WheelType << " tracks " << in.NumTracksText << " track " << i;
  }
}

// Seeded random entries from a pool of awkward texts, put into the rows as
// the window arranges them (raised counts, cell labels, No Code marks only
// where a box is offered): a true result leaves a record that keeps the
// wheel definition's invariants, and a false one exactly one well-formed
// report.
TEST(ValidateEntries, RandomEntriesKeepTheInvariants) {
  const std::vector<std::string> pool = {
      "", " ", "0", "1", "2", "3", "8", "9", "-1", "0.1", "0.11", "0.5", "2.0", "2.4", "1e39",
      "1e-50", "nan", "inf", "2,5", " 7", "7 ", "+4", "12000", "12001", "2147483647",
      "-2147483648", "99999999999", "50000", "50001", "100000", "100001", "1100", "10", "1021",
      "0x10", " > 0.1", "1 to 8", "abc"};
  std::mt19937 rng(20261220);
  auto pick = [&]() -> const std::string& { return pool[rng() % pool.size()]; };
  int accepted = 0;
  for (int iteration = 0; iteration < 20000; ++iteration) {
    EntryInput in;
    // Two draws in three keep a valid text. With the pool alone, few entries would get past the
    // first checks to the track rows.
    in.ODText = rng() % 3 ? "2.0" : pick();
    in.IDText = rng() % 3 ? "0.5" : pick();
    in.PixInText = rng() % 3 ? "1200" : pick();
    in.NumTracksText = rng() % 2 ? pick() : std::to_string(rng() % 10);
    // Gives -1 to 7, which takes in "no type selected" and a number past the last type. The cast
    // comes before the subtraction, so 0 - 1 becomes -1 instead of wrapping round as unsigned.
    in.WheelType = static_cast<int32_t>(rng() % 9) - 1;
    in.Direction = static_cast<int32_t>(rng() % 2);
    in.DecimalSep = rng() % 4 ? '.' : ',';
    for (int i = 1; i <= kMaxTracks; ++i) {
      in.RowText[i] = pick();
      in.NoCode[i] = rng() % 4 == 0;
    }
    // If the count doesn't parse, the rows stay as drawn, for the entry is refused anyway. If it
    // does parse, n can still be far out of range, such as -2147483648, and ArrangeTrackRows has
    // to cope with that.
    int32_t n = 0;
    if (ParseInteger(in.NumTracksText, n)) {
      const TrackRowsArrangement rows = ArrangeTrackRows(in.WheelType, n);
      if (rows.Raised) in.NumTracksText = std::to_string(rows.Count);
      for (int i = 1; i <= kMaxTracks; ++i) {
        const TrackRowState& row = rows.Rows[i];
        // A mark survives only where its box is both visible and enabled, and a read-only row
        // shows the arranged text in place of the drawn one.
        if (!row.NoCodeVisible || !row.NoCodeEnabled) in.NoCode[i] = false;
        if (row.EditReadOnly) in.RowText[i] = row.EditText;
      }
    }
    WheelDef def;
    EntryReport report;
    const bool ok = ValidateEntries(in, def, report);
    if (!ok) {
      ASSERT_NE(report.Kind, EntryError::None);
      if (report.Kind == EntryError::EditBox) {
        ASSERT_GE(report.Box, 1);
        ASSERT_LE(report.Box, 4);
        const std::string expected = report.Box == ebNumTracks ? "1 to 8"
                                     : report.Box == ebPixIn   ? " > 0"
                                                               : " > 0.1";
        ASSERT_EQ(report.Text, expected);
      }
      // The record isn't looked at after a refusal, as it may be untouched or half rewritten.
      continue;
    }
    ++accepted;
    ASSERT_EQ(report.Kind, EntryError::None);
    ASSERT_GE(def.WheelType, 0);
    ASSERT_LT(def.WheelType, kWheelTypeCount);
    ASSERT_GE(def.NumTracks, MinimumTrackCount(def.WheelType));
    ASSERT_LE(def.NumTracks, kMaxTracks);
    ASSERT_GT(def.InnerDia, 0.1f);
    ASSERT_GT(def.OuterDia, def.InnerDia);
    ASSERT_GE(def.PixPerIn, 1);
    // 28800.5 is the largest product that still rounds to 28800, the tie going to the even number.
    // Widening before the multiplication keeps float rounding from hiding a product slightly above
    // it.
    ASSERT_LE(static_cast<long double>(def.PixPerIn) * def.OuterDia, 28800.5L);
    for (int i = 1; i <= kMaxTracks; ++i) {
      const bool inWheel = i <= def.NumTracks;
      if (!inWheel || def.BlankTrack[i]) {
        // Inside the wheel a blank flag is fine; past the track count it must be off.
        ASSERT_FALSE(!inWheel && def.BlankTrack[i]) << i;
        ASSERT_EQ(def.TrackCells[i], 0) << i;
        ASSERT_TRUE(def.TrackData[i].empty()) << i;
        continue;
      }
      // A coded track has at least one cell, and its string has one character, 0 or 1, for each
      // cell.
      ASSERT_GE(def.TrackCells[i], 1) << i;
      ASSERT_LE(def.TrackCells[i], kMaxTrackCells) << i;
      ASSERT_EQ(def.TrackData[i].size(), static_cast<size_t>(def.TrackCells[i])) << i;
      ASSERT_EQ(def.TrackData[i].find_first_not_of("01"), std::string::npos) << i;
    }
  }
  // Without this floor the test would pass even if every entry were refused and no record ever
  // checked. It asks for more than 1000 of the 20000 entries, or 5 percent.
  EXPECT_GT(accepted, 1000);  // the pool reaches the string building often enough
}

}  // namespace
