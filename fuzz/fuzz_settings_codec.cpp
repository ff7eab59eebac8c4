// The settings file both ways: any bytes decode, and encoding what was
// decoded gives the bytes back (the two Boolean bytes as 0 or 1), with the
// fields the data does not fully hold at their defaults; any settings
// encode, and decoding the 34 bytes gives them back bit for bit.
#include <cstdint>
#include <cstring>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/FuzzCheck.h"
#include "wheel/SettingsCodec.h"

using namespace tarvex;

namespace {

bool SameSettings(const Settings& a, const Settings& b) {
  return a.Top == b.Top && a.Left == b.Left && a.WheelType == b.WheelType &&
         a.NumTracks == b.NumTracks && std::memcmp(&a.OuterDia, &b.OuterDia, 4) == 0 &&
         std::memcmp(&a.InnerDia, &b.InnerDia, 4) == 0 && a.PixPerIn == b.PixPerIn &&
         a.Direction == b.Direction && a.NegImage == b.NegImage && a.ShowToolTips == b.ShowToolTips;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Bytes -> settings -> bytes.
  const Settings s = DecodeSettings(size ? data : nullptr, size);
  const auto bytes = EncodeSettings(s);
  const auto defaults = EncodeSettings(Settings{});
  FUZZ_CHECK(s.Top.has_value() == (size >= 4) && s.Left.has_value() == (size >= 8),
             "position present for %zu bytes", size);
  // Field boundaries: a field is taken only when the data holds all of it.
  static const size_t kStart[] = {0, 4, 8, 12, 16, 20, 24, 28, 32, 33, 34};
  for (int f = 0; f < 10; ++f) {
    const size_t from = kStart[f], to = kStart[f + 1];
    const bool held = size >= to;
    for (size_t k = from; k < to; ++k) {
      uint8_t want = held ? data[k] : defaults[k];
      if (held && k >= 32) want = data[k] != 0;
      FUZZ_CHECK(bytes[k] == want, "byte %zu is %u, expected %u (%zu bytes in)", k, bytes[k], want,
                 size);
    }
  }
  Settings again = s;  // a position the data did not hold is written as 0
  again.Top = s.Top.value_or(0);
  again.Left = s.Left.value_or(0);
  FUZZ_CHECK(SameSettings(DecodeSettings(bytes.data(), bytes.size()), again), "second decode differs");

  // Settings -> bytes -> settings.
  FuzzedDataProvider fdp(data, size);
  Settings t;
  if (fdp.ConsumeBool()) t.Top = fdp.ConsumeIntegral<int32_t>();
  if (fdp.ConsumeBool()) t.Left = fdp.ConsumeIntegral<int32_t>();
  t.WheelType = fdp.ConsumeIntegral<int32_t>();
  t.NumTracks = fdp.ConsumeIntegral<int32_t>();
  const uint32_t od = fdp.ConsumeIntegral<uint32_t>(), id = fdp.ConsumeIntegral<uint32_t>();
  std::memcpy(&t.OuterDia, &od, 4);  // any bit pattern: NaNs, infinities, subnormals
  std::memcpy(&t.InnerDia, &id, 4);
  t.PixPerIn = fdp.ConsumeIntegral<int32_t>();
  t.Direction = fdp.ConsumeIntegral<int32_t>();
  t.NegImage = fdp.ConsumeBool();
  t.ShowToolTips = fdp.ConsumeBool();
  const auto tb = EncodeSettings(t);
  Settings back = DecodeSettings(tb.data(), tb.size());
  Settings want = t;
  want.Top = t.Top.value_or(0);
  want.Left = t.Left.value_or(0);
  FUZZ_CHECK(SameSettings(back, want), "settings changed through the file");
  return 0;
}
