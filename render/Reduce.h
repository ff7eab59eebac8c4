// Stretching one one-bit image into another without smoothing: repeating
// pixels where the target is larger, black wins where it is smaller (a
// target pixel is black when any source pixel merged into it is black).
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/MonoImage.h"

namespace tarvex {

// Writable one-bit rows in the pixel layout of MonoImage (MSB first, bit 0
// black, bit 1 white), wherever they are stored: a MonoImage keeps them
// bottom-up, a top-down buffer of another library (a Qt one-bit image) works
// as well. Row y starts at top + y * step.
struct MonoRows {
  uint8_t* top = nullptr;  // row 0, the top row
  ptrdiff_t step = 0;      // from one row to the next [in bytes]; negative when bottom-up
  int32_t width = 0, height = 0;
  size_t rowBytes = 0;     // bytes of each row that may be written, >= (width + 7) / 8

  uint8_t* Row(int32_t y) const { return top + static_cast<ptrdiff_t>(y) * step; }
  static MonoRows Of(MonoImage& image);
};

// Stretches the whole of src onto the whole of dst (dst keeps its size).
// Along each axis, target pixel t covers the source pixels
// floor(t * S / T) .. floor((t + 1) * S / T) - 1 when shrinking, and the
// source pixel floor(t * S / T) when enlarging. An empty src or dst draws
// nothing. Every byte of a written row is written: pad bits become zero.
void StretchBlackWins(const MonoImage& src, const MonoRows& dst);
inline void StretchBlackWins(const MonoImage& src, MonoImage& dst) {
  StretchBlackWins(src, MonoRows::Of(dst));
}

// Flips every row left to right in place (pixel x trades with width-1-x);
// pad bits become zero.
void MirrorRows(const MonoRows& rows);

}  // namespace tarvex
