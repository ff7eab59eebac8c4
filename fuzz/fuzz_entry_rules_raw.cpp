// The entry rules as a function of the core: any entries at all, also those
// the window cannot produce (no type or an unknown one, "No Code" on any
// row, counts below a type's minimum, any separator or direction).
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/EntryFuzz.h"

using namespace tarvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider fdp(data, size);
  EntryInput in;
  in.WheelType = fdp.ConsumeIntegralInRange<int32_t>(-2, kWheelTypeCount + 1);
  in.Direction = fdp.ConsumeIntegral<int32_t>();
  in.NegImage = fdp.ConsumeBool();
  in.DecimalSep = fdp.ConsumeIntegral<char>();
  in.NumTracksText = fuzz::EntryText(fdp);
  in.ODText = fuzz::EntryText(fdp);
  in.IDText = fuzz::EntryText(fdp);
  in.PixInText = fuzz::EntryText(fdp);
  for (int i = 0; i <= kMaxTracks; ++i) {
    in.RowText[i] = fuzz::EntryText(fdp);
    in.NoCode[i] = fdp.ConsumeBool();
  }
  fuzz::CheckValidation(in, false);
  return 0;
}
