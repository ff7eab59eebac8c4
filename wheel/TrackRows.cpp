#include "wheel/TrackRows.h"

#include "wheel/NumParse.h"

namespace tarvex {

int32_t MinimumTrackCount(int32_t wheelType) {
  switch (wheelType) {
    case wtIndex:
    case wtQuad:
    case wtGray:
    case wtBinary:
      return 2;
    case wtQuadIndex:
      return 3;
    default:
      return 1;
  }
}

namespace {

void ShowEdit(TrackRowState& row, int width, const char* hint) {
  row.EditVisible = true;
  row.EditWidth = width;
  row.EditHint = hint;
}

void ShowDisabledNoCode(TrackRowState& row) {
  row.NoCodeVisible = true;
  row.NoCodeEnabled = false;
}

}  // namespace

TrackRowsArrangement ArrangeTrackRows(int32_t wheelType, int32_t n) {
  // Starts from the reset state: every row hidden, enabled, unchecked,
  // editable and empty; labels hidden; the direction group disabled.
  TrackRowsArrangement a;
  a.Count = n;
  if (n < 1 || n > kMaxTracks) return a;
  a.CountInRange = true;

  // Raising the count re-arranges everything for the raised count, so the
  // final state is the arrangement of the raised count.
  const int32_t minimum = MinimumTrackCount(wheelType);
  if (wheelType >= 0 && wheelType < kWheelTypeCount && n < minimum) {
    n = minimum;
    a.Count = n;
    a.Raised = true;
  }

  switch (wheelType) {
    case wtUnencoded:
    case wtCustom: {
      const bool custom = wheelType == wtCustom;
      if (n > 1) {
        a.FirstNoCodeRow = 2;
        a.LastNoCodeRow = n;
      }
      for (int32_t i = 1; i <= n; ++i) {
        a.Rows[i].NoCodeVisible = true;
        ShowEdit(a.Rows[i], custom ? kWideTrackBox : kNarrowTrackBox,
                 custom ? kStringHint : kCellsHint);
      }
      // The outermost track cannot be declared blank.
      a.Rows[1].NoCodeEnabled = false;
      break;
    }
    case wtIndex:
    case wtQuad:
    case wtQuadIndex: {
      const int32_t coded = wheelType == wtQuadIndex ? 3 : 2;
      if (n > coded) {
        a.FirstNoCodeRow = coded + 1;
        a.LastNoCodeRow = n;
      }
      ShowEdit(a.Rows[1], kNarrowTrackBox, kCellsHint);
      for (int32_t i = coded + 1; i <= n; ++i) ShowDisabledNoCode(a.Rows[i]);
      a.CodeLabelVisible = a.IndexLabelVisible = true;
      if (wheelType == wtIndex) {
        a.CodeLabel = kCodeTrackText;
        a.IndexLabel = kIndexTrackText;
      } else {
        a.CodeLabel = kITrackText;
        a.IndexLabel = kQTrackText;
      }
      if (wheelType == wtQuadIndex) {
        a.QuadLabelVisible = true;
        a.QuadLabel = kIndexTrackText;
      }
      break;
    }
    case wtGray:
    case wtBinary:
      for (int32_t i = 1; i <= n; ++i) {
        ShowEdit(a.Rows[i], kNarrowTrackBox, kCellsHint);
        a.Rows[i].EditText = kCellLabels[kMaxTracks - n + i];
        a.Rows[i].EditReadOnly = true;
      }
      a.DirectionEnabled = true;
      break;
    default:  // no type selected: the rows stay reset
      break;
  }
  return a;
}

EntryInput ArrangeEntries(const EntryInput& typed) {
  EntryInput held = typed;
  held.RowText = {};
  held.NoCode = {};
  int32_t n = 0;
  if (!ParseInteger(typed.NumTracksText, n)) return held;
  const TrackRowsArrangement a = ArrangeTrackRows(typed.WheelType, n);
  if (!a.CountInRange) return held;
  if (a.Raised) held.NumTracksText = std::to_string(a.Count);
  for (int32_t i = 1; i <= kMaxTracks; ++i) {
    const TrackRowState& row = a.Rows[i];
    if (!row.EditVisible) continue;
    held.RowText[i] = row.EditReadOnly ? row.EditText : typed.RowText[i];
    if (row.NoCodeVisible && row.NoCodeEnabled && typed.NoCode[i]) {
      held.NoCode[i] = true;
      held.RowText[i].clear();  // a checked No Code box empties its track box
    }
  }
  return held;
}

}  // namespace tarvex
