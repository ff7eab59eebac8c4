// Design texts: any bytes either decode, and then encode and decode again to
// the same entries, or are refused with a reason and leave the entries as
// they were; never a half design.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "wheel/DesignCodec.h"

using namespace tarvex;

namespace {

EntryInput Sentinel() {
  EntryInput e;
  e.ODText = "sentinel";
  e.WheelType = 99;
  e.RowText[8] = "untouched";
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  EntryInput e = Sentinel();
  std::string error;
  if (!DecodeDesign(text, e, error)) {
    FUZZ_CHECK(!error.empty(), "refused without a reason");
    FUZZ_CHECK(e == Sentinel(), "a refused design changed the entries: %s", error.c_str());
    return 0;
  }
  FUZZ_CHECK(e.WheelType >= -1 && e.WheelType < kWheelTypeCount, "wheel type %d", e.WheelType);
  std::string json;
  FUZZ_CHECK(EncodeDesign(e, json, error), "a design read cannot be written: %s", error.c_str());
  EntryInput back = Sentinel();
  FUZZ_CHECK(DecodeDesign(json, back, error), "a design written cannot be read: %s", error.c_str());
  FUZZ_CHECK(back == e, "the entries changed through a second write");
  return 0;
}
