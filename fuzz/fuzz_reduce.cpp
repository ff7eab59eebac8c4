// The black-wins stretch against its per-pixel reference, for any two
// sizes (up to 64 pixels a side, empty included) and any source pixels.
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/FuzzCheck.h"
#include "render/CanvasReference.h"
#include "render/MonoImage.h"
#include "render/Reduce.h"

using namespace tarvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider fdp(data, size);
  const int sw = fdp.ConsumeIntegralInRange(0, 64), sh = fdp.ConsumeIntegralInRange(0, 64);
  const int dw = fdp.ConsumeIntegralInRange(0, 64), dh = fdp.ConsumeIntegralInRange(0, 64);
  const bool dstBlack = fdp.ConsumeBool();
  MonoImage src, fast, slow;
  if (!src.Resize(sw, sh) || !fast.Resize(dw, dh) || !slow.Resize(dw, dh)) return 0;
  src.Fill(fdp.ConsumeBool() ? Color::Black : Color::White);
  // The rest of the input as pixels, row after row, repeated to fill.
  const std::vector<uint8_t> bits = fdp.ConsumeRemainingBytes<uint8_t>();
  if (!bits.empty()) {
    size_t k = 0;
    for (int y = 0; y < sh; ++y)
      for (int x = 0; x < sw; ++x, ++k)
        if (bits[(k / 8) % bits.size()] >> (k % 8) & 1)
          src.SetPixel(x, y, src.Pixel(x, y) == Color::Black ? Color::White : Color::Black);
  }
  fast.Fill(dstBlack ? Color::Black : Color::White);
  slow.Fill(dstBlack ? Color::Black : Color::White);
  StretchBlackWins(src, fast);
  reference::StretchBlackWins(src, slow);
  int x = 0, y = 0;
  FUZZ_CHECK(!fuzz::FirstDifference(fast, slow, x, y), "%dx%d -> %dx%d differs at (%d, %d)", sw, sh,
             dw, dh, x, y);
  return 0;
}
