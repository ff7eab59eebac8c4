// The entry rules as the window feeds them: the track rows arranged by
// ArrangeTrackRows for the type and count (the count raised to the type's
// minimum, the absolute types' cell labels in their read-only rows, "No
// Code" only where its box is offered, a checked box emptying its row).
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/EntryFuzz.h"
#include "wheel/TrackRows.h"

using namespace tarvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider fdp(data, size);
  EntryInput in;
  in.WheelType = fdp.ConsumeIntegralInRange<int32_t>(0, kWheelTypeCount - 1);
  in.Direction = fdp.ConsumeIntegralInRange<int32_t>(0, 1);
  in.NegImage = fdp.ConsumeBool();
  in.DecimalSep = fdp.ConsumeBool() ? ',' : '.';
  in.NumTracksText = fuzz::EntryText(fdp);
  in.ODText = fuzz::EntryText(fdp);
  in.IDText = fuzz::EntryText(fdp);
  in.PixInText = fuzz::EntryText(fdp);
  std::array<std::string, kMaxTracks + 1> typed{};
  std::array<bool, kMaxTracks + 1> marked{};
  for (int i = 1; i <= kMaxTracks; ++i) {
    typed[i] = fuzz::EntryText(fdp);
    marked[i] = fdp.ConsumeBool();
  }

  int32_t n = 0;
  if (ParseInteger(in.NumTracksText, n)) {
    const TrackRowsArrangement a = ArrangeTrackRows(in.WheelType, n);
    if (a.CountInRange) {
      if (a.Raised) in.NumTracksText = std::to_string(a.Count);
      for (int i = 1; i <= kMaxTracks; ++i) {
        const TrackRowState& r = a.Rows[i];
        if (!r.EditVisible) continue;
        in.RowText[i] = r.EditReadOnly ? r.EditText : typed[i];
        if (r.NoCodeVisible && r.NoCodeEnabled && marked[i]) {
          in.NoCode[i] = true;
          in.RowText[i].clear();
        }
      }
    }
  } else {
    // The window leaves the rows as they were: anything typed before.
    in.RowText = typed;
  }
  fuzz::CheckValidation(in, true);
  return 0;
}
