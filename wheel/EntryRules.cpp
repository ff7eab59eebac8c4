#include "wheel/EntryRules.h"

#include <array>
#include <limits>
#include <string>

#include "wheel/NumParse.h"
#include "wheel/TrackPatterns.h"

namespace tarvex {

namespace {

bool Fail(EntryReport& report, EntryError kind) {
  report = EntryReport{};
  report.Kind = kind;
  return false;
}

bool FailBox(EntryReport& report, int32_t box, const char* text) {
  report = EntryReport{};
  report.Kind = EntryError::EditBox;
  report.Box = box;
  report.Text = text;
  return false;
}

bool IsCellString(const std::string& s) {
  for (char c : s)
    if (c != '0' && c != '1') return false;
  return true;
}

// The largest count a track may get from what was entered: the quadrature
// tracks are doubled when their strings are built.
int32_t MaxEnteredCells(int32_t wheelType, int32_t track) {
  const bool doubled = (wheelType == wtQuad || wheelType == wtQuadIndex) && track <= 2;
  return doubled ? kMaxTrackCells / 2 : kMaxTrackCells;
}

// The scalar entries once they passed their checks.
struct CheckedScalars {
  float OuterDia = 0.0f, InnerDia = 0.0f;
  int32_t PixPerIn = 0, NumTracks = 0;
};

// The whole numbers of the track rows, 1..8, as far as the type reads them.
using RowValues = std::array<int32_t, kMaxTracks + 1>;

// Rules 1 to 5: both diameters, each above 0.1, the outer above the inner.
// A text beyond single precision does not convert.
bool CheckDiameters(const EntryInput& in, CheckedScalars& v, EntryReport& report) {
  // The entry is a float; 0.1f is above the double 0.1, so an entry of 0.1
  // is refused as it must be.
  if (!ParseDecimal(in.ODText, in.DecimalSep, v.OuterDia) || !(v.OuterDia > 0.1f))
    return FailBox(report, ebOD, " > 0.1");
  if (!ParseDecimal(in.IDText, in.DecimalSep, v.InnerDia) || !(v.InnerDia > 0.1f))
    return FailBox(report, ebID, " > 0.1");
  if (!(v.OuterDia > v.InnerDia)) return Fail(report, EntryError::IDGreater);
  return true;
}

// Rules 6 to 8: the resolution above 0, and the image side within bounds
// (a saturated product is simply too large).
bool CheckResolution(const EntryInput& in, bool limitImageSide, CheckedScalars& v,
                     EntryReport& report) {
  if (!ParseInteger(in.PixInText, v.PixPerIn) || v.PixPerIn <= 0)
    return FailBox(report, ebPixIn, " > 0");
  if (limitImageSide && ImageSide(v.PixPerIn, v.OuterDia) > kMaxImageSide)
    return Fail(report, EntryError::TooLarge);
  return true;
}

// Rules 9, 10: the track count, 1 to 8.
bool CheckTrackCount(const EntryInput& in, CheckedScalars& v, EntryReport& report) {
  if (!ParseInteger(in.NumTracksText, v.NumTracks) || v.NumTracks < 1 || v.NumTracks > kMaxTracks)
    return FailBox(report, ebNumTracks, "1 to 8");
  return true;
}

// Rule 11 for a custom wheel: every row not marked blank holds a cell string,
// and at least one row does.
bool CheckCustomRows(const EntryInput& in, int32_t n) {
  bool anyText = false;
  for (int32_t i = 1; i <= n; ++i) {
    if (in.NoCode[i]) continue;
    if (in.RowText[i].empty() || !IsCellString(in.RowText[i])) return false;
    anyText = true;
  }
  return anyText;
}

// Rule 11: the track rows, by type. Counts of zero or below pass here; the
// absolute types and no selected type have nothing to check.
bool CheckTrackRows(const EntryInput& in, int32_t n, RowValues& rows, EntryReport& report) {
  bool ok = true;
  switch (in.WheelType) {
    case wtUnencoded:
      for (int32_t i = 1; i <= n && ok; ++i)
        ok = in.NoCode[i] || ParseInteger(in.RowText[i], rows[i]);
      break;
    case wtIndex:
    case wtQuad:
    case wtQuadIndex:
      ok = ParseInteger(in.RowText[1], rows[1]);
      break;
    case wtCustom:
      ok = CheckCustomRows(in, n);
      break;
    default:
      break;
  }
  return ok || Fail(report, EntryError::TrackData);
}

// Rules 12, 13: the scalars, and the blank flags with nothing of an earlier,
// larger wheel surviving. The tracks after the coded ones of the index and
// quadrature types are blank whatever their marks.
void FillDefinition(const EntryInput& in, const CheckedScalars& v, WheelDef& def) {
  const int32_t t = in.WheelType, n = v.NumTracks;
  def.WheelType = t;
  def.NumTracks = n;
  def.OuterDia = v.OuterDia;
  def.InnerDia = v.InnerDia;
  def.PixPerIn = v.PixPerIn;
  def.Direction = in.Direction;
  def.NegImage = in.NegImage;
  for (int32_t i = 0; i <= kMaxTracks; ++i) {
    def.TrackCells[i] = 0;
    def.BlankTrack[i] = false;
    def.TrackData[i].clear();
  }
  for (int32_t i = 1; i <= n; ++i) def.BlankTrack[i] = in.NoCode[i];
  const int32_t firstForcedBlank = (t == wtIndex || t == wtQuad) ? 3 : (t == wtQuadIndex ? 4 : 0);
  if (firstForcedBlank > 0)
    for (int32_t i = firstForcedBlank; i <= n; ++i) def.BlankTrack[i] = true;
}

// A custom row's cell count: its length, saturated at the int32 range.
int32_t StringCells(const std::string& text) {
  const size_t len = text.size();
  return len > static_cast<size_t>(std::numeric_limits<int32_t>::max())
             ? std::numeric_limits<int32_t>::max()
             : static_cast<int32_t>(len);
}

// Rule 14: the cell counts, by type.
void FillCellCounts(const EntryInput& in, const RowValues& rows, WheelDef& def) {
  const int32_t n = def.NumTracks;
  switch (def.WheelType) {
    case wtUnencoded:
      for (int32_t i = 1; i <= n; ++i)
        if (!def.BlankTrack[i]) def.TrackCells[i] = rows[i];
      break;
    case wtIndex:
    case wtQuad:
      def.TrackCells[1] = def.TrackCells[2] = rows[1];
      break;
    case wtQuadIndex:
      def.TrackCells[1] = def.TrackCells[2] = def.TrackCells[3] = rows[1];
      break;
    case wtGray:
      for (int32_t i = 1; i <= n; ++i) def.TrackCells[i] = PowerOfTwo(n);
      break;
    case wtBinary:
      // The rows show the read-only labels 2^(n+1-i). A row that does not
      // hold a whole number gets no cells and is refused by rule 15.
      for (int32_t i = 1; i <= n; ++i) {
        int32_t v = 0;
        if (ParseInteger(in.RowText[i], v)) def.TrackCells[i] = v;
      }
      break;
    case wtCustom:
      for (int32_t i = 1; i <= n; ++i)
        if (!def.BlankTrack[i]) def.TrackCells[i] = StringCells(in.RowText[i]);
      break;
    default:
      break;
  }
}

// Rule 15: every coded track needs at least one cell, and no more than can
// be built and drawn (before the doubling of the quadrature tracks, half the
// bound). With no wheel type selected no track has cells.
// The upper bound holds for every track that has a count, blank or beyond
// the track count too: the index and quadrature strings are built from the
// count of row 1 even when their tracks are marked blank or when fewer
// tracks than the type needs were entered.
bool CheckCellCounts(const WheelDef& def, EntryReport& report) {
  const int32_t t = def.WheelType;
  if (t < 0 || t >= kWheelTypeCount) return Fail(report, EntryError::TrackData);
  for (int32_t i = 1; i <= kMaxTracks; ++i) {
    if (def.TrackCells[i] > MaxEnteredCells(t, i)) return Fail(report, EntryError::TrackData);
    if (i <= def.NumTracks && !def.BlankTrack[i] && def.TrackCells[i] < 1)
      return Fail(report, EntryError::TrackData);
  }
  // The index and quadrature types build tracks 1 to 3 from the one count
  // of row 1 whatever the marks and the track count say, so that count is
  // bounded also when no coded track of the wheel holds it (every coded row
  // marked, or a count below the type's minimum).
  if ((t == wtIndex || t == wtQuad || t == wtQuadIndex) && def.TrackCells[1] > MaxEnteredCells(t, 1))
    return Fail(report, EntryError::TrackData);
  return true;
}

}  // namespace

bool ValidateEntries(const EntryInput& in, WheelDef& def, EntryReport& report,
                     bool limitImageSide) {
  CheckedScalars v;
  if (!CheckDiameters(in, v, report)) return false;                   // 1-5
  if (!CheckResolution(in, limitImageSide, v, report)) return false;  // 6-8
  if (!CheckTrackCount(in, v, report)) return false;  // 9, 10
  RowValues rows{};
  if (!CheckTrackRows(in, v.NumTracks, rows, report)) return false;  // 11
  FillDefinition(in, v, def);                                        // 12, 13
  FillCellCounts(in, rows, def);                                     // 14
  if (!CheckCellCounts(def, report)) return false;                   // 15
  BuildTrackStrings(def, in.RowText);                                // 16, 17
  report = EntryReport{};
  return true;
}

}  // namespace tarvex
