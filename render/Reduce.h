// Stretching one one-bit image into another without smoothing: repeating
// pixels where the target is larger, black wins where it is smaller (a
// target pixel is black when any source pixel merged into it is black).
#pragma once

#include "render/MonoImage.h"

namespace tarvex {

// Stretches the whole of src onto the whole of dst (dst keeps its size).
// Along each axis, target pixel t covers the source pixels
// floor(t * S / T) .. floor((t + 1) * S / T) - 1 when shrinking, and the
// source pixel floor(t * S / T) when enlarging. An empty src or dst draws
// nothing.
void StretchBlackWins(const MonoImage& src, MonoImage& dst);

}  // namespace tarvex
