#include "wheel/EntryRules.h"

#include <limits>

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

}  // namespace

bool ValidateEntries(const EntryInput& in, WheelDef& def, EntryReport& report) {
  const char sep = in.DecimalSep;

  // 1, 2: outer diameter. A text beyond single precision does not convert.
  float od = 0.0f;
  if (!ParseDecimal(in.ODText, sep, od)) return FailBox(report, ebOD, " > 0.1");
  // The entry is a float; 0.1f is above the double 0.1, so an entry of 0.1
  // is refused as it must be.
  if (!(od > 0.1f)) return FailBox(report, ebOD, " > 0.1");

  // 3, 4: inner diameter.
  float id = 0.0f;
  if (!ParseDecimal(in.IDText, sep, id)) return FailBox(report, ebID, " > 0.1");
  if (!(id > 0.1f)) return FailBox(report, ebID, " > 0.1");

  // 5.
  if (!(od > id)) return Fail(report, EntryError::IDGreater);

  // 6, 7: resolution.
  int32_t ppi = 0;
  if (!ParseInteger(in.PixInText, ppi)) return FailBox(report, ebPixIn, " > 0");
  if (ppi <= 0) return FailBox(report, ebPixIn, " > 0");

  // 8: the image side; a saturated product is simply too large.
  if (ImageSide(ppi, od) > kMaxImageSide) return Fail(report, EntryError::TooLarge);

  // 9, 10: track count.
  int32_t n = 0;
  if (!ParseInteger(in.NumTracksText, n)) return FailBox(report, ebNumTracks, "1 to 8");
  if (n < 1 || n > kMaxTracks) return FailBox(report, ebNumTracks, "1 to 8");

  // 11: the track rows, by type. Counts of zero or below pass here.
  const int32_t t = in.WheelType;
  int32_t rowValue[kMaxTracks + 1] = {};
  switch (t) {
    case wtUnencoded:
      for (int32_t i = 1; i <= n; ++i)
        if (!in.NoCode[i] && !ParseInteger(in.RowText[i], rowValue[i]))
          return Fail(report, EntryError::TrackData);
      break;
    case wtIndex:
    case wtQuad:
    case wtQuadIndex:
      if (!ParseInteger(in.RowText[1], rowValue[1])) return Fail(report, EntryError::TrackData);
      break;
    case wtCustom: {
      bool anyText = false;
      for (int32_t i = 1; i <= n; ++i) {
        if (in.NoCode[i]) continue;
        if (in.RowText[i].empty() || !IsCellString(in.RowText[i]))
          return Fail(report, EntryError::TrackData);
        anyText = true;
      }
      if (!anyText) return Fail(report, EntryError::TrackData);
      break;
    }
    default:  // the absolute types and no selected type: no check
      break;
  }

  // 12.
  def.WheelType = t;
  def.NumTracks = n;
  def.OuterDia = od;
  def.InnerDia = id;
  def.PixPerIn = ppi;
  def.Direction = in.Direction;
  def.NegImage = in.NegImage;

  // 13: nothing of an earlier, larger wheel survives.
  for (int32_t i = 0; i <= kMaxTracks; ++i) {
    def.TrackCells[i] = 0;
    def.BlankTrack[i] = false;
    def.TrackData[i].clear();
  }
  for (int32_t i = 1; i <= n; ++i) def.BlankTrack[i] = in.NoCode[i];
  const int32_t firstForcedBlank = (t == wtIndex || t == wtQuad) ? 3 : (t == wtQuadIndex ? 4 : 0);
  if (firstForcedBlank > 0)
    for (int32_t i = firstForcedBlank; i <= n; ++i) def.BlankTrack[i] = true;

  // 14: cell counts.
  switch (t) {
    case wtUnencoded:
      for (int32_t i = 1; i <= n; ++i)
        if (!def.BlankTrack[i]) def.TrackCells[i] = rowValue[i];
      break;
    case wtIndex:
    case wtQuad:
      def.TrackCells[1] = def.TrackCells[2] = rowValue[1];
      break;
    case wtQuadIndex:
      def.TrackCells[1] = def.TrackCells[2] = def.TrackCells[3] = rowValue[1];
      break;
    case wtGray:
      for (int32_t i = 1; i <= n; ++i) def.TrackCells[i] = PowerOfTwo(n);
      break;
    case wtBinary:
      // The rows show the read-only labels 2^(n+1-i). A row that does not
      // hold a whole number gets no cells and is refused below.
      for (int32_t i = 1; i <= n; ++i) {
        int32_t v = 0;
        if (ParseInteger(in.RowText[i], v)) def.TrackCells[i] = v;
      }
      break;
    case wtCustom:
      for (int32_t i = 1; i <= n; ++i)
        if (!def.BlankTrack[i]) {
          const size_t len = in.RowText[i].size();
          def.TrackCells[i] = len > static_cast<size_t>(std::numeric_limits<int32_t>::max())
                                  ? std::numeric_limits<int32_t>::max()
                                  : static_cast<int32_t>(len);
        }
      break;
    default:
      break;
  }

  // 15: every coded track needs at least one cell, and no more than can be
  // built and drawn (before the doubling of the quadrature tracks, half the
  // bound). With no wheel type selected no track has cells.
  if (t < 0 || t >= kWheelTypeCount) return Fail(report, EntryError::TrackData);
  for (int32_t i = 1; i <= n; ++i) {
    if (def.BlankTrack[i]) continue;
    if (def.TrackCells[i] < 1 || def.TrackCells[i] > MaxEnteredCells(t, i))
      return Fail(report, EntryError::TrackData);
  }
  // The index and quadrature types build tracks 1 to 3 from the one count
  // of row 1 whatever the marks and the track count say, so that count is
  // bounded also when no coded track of the wheel holds it (every coded row
  // marked, or a count below the type's minimum).
  if ((t == wtIndex || t == wtQuad || t == wtQuadIndex) && rowValue[1] > MaxEnteredCells(t, 1))
    return Fail(report, EntryError::TrackData);

  // 16, 17.
  BuildTrackStrings(def, in.RowText);
  report = EntryReport{};
  return true;
}

}  // namespace tarvex
