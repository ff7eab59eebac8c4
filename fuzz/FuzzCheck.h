// What every fuzz target shares: a check that reports what went wrong and
// stops the run (libFuzzer then saves the input as a crash file), and the
// comparison of two one-bit images.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "render/MonoImage.h"

#define FUZZ_CHECK(cond, ...)                                                \
  do {                                                                       \
    if (!(cond)) {                                                           \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, \
                   #cond);                                                   \
      std::fprintf(stderr, "  " __VA_ARGS__);                                \
      std::fprintf(stderr, "\n");                                            \
      std::abort();                                                          \
    }                                                                        \
  } while (0)

namespace tarvex::fuzz {

// The first pixel where two images of the same size differ, or false.
// Rows are compared a byte at a time (the padding bits after the last pixel
// of a row left out), and pixel by pixel only in a byte that differs.
inline bool FirstDifference(const MonoImage& a, const MonoImage& b, int& x, int& y) {
  const int w = a.Width(), full = w / 8;
  const uint8_t tailMask = static_cast<uint8_t>(0xFF00u >> (w % 8));
  for (y = 0; y < a.Height(); ++y) {
    const uint8_t *ra = a.Row(y), *rb = b.Row(y);
    for (int k = 0; k <= full && k * 8 < w; ++k) {
      const uint8_t mask = k < full ? 0xFF : tailMask;
      if (((ra[k] ^ rb[k]) & mask) == 0) continue;
      for (x = k * 8; x < w; ++x)
        if (a.Pixel(x, y) != b.Pixel(x, y)) return true;
    }
  }
  return false;
}

}  // namespace tarvex::fuzz
