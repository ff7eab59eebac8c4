// The thumbnail of a wheel: drawn at eight times the thumbnail's size and
// reduced into it, black wins. One recipe for the window's preview, the
// headless renderer and the benchmark.
#pragma once

#include <cstdint>

#include "render/MonoImage.h"
#include "wheel/WheelDef.h"

namespace tarvex {

// The preview is drawn at this multiple of the thumbnail's side.
inline constexpr int kThumbnailScale = 8;
// The thumbnail the window shows [pixels, square].
inline constexpr int kThumbnailSide = 144;

// The pen of the enlarged drawing: 3 pixels, 18 for a negative, whose white
// lines would otherwise vanish in the reduction.
[[nodiscard]] inline int32_t ThumbnailPen(const WheelDef& def) { return def.NegImage ? 18 : 3; }

// Draws def into a scratch image kThumbnailScale times the size of thumb
// (already sized) with ThumbnailPen(def) and reduces it into thumb, black
// wins. Returns false, leaving thumb as it was, when the scratch image
// cannot be had. The scratch image is released before the return.
[[nodiscard]] bool DrawThumbnail(const WheelDef& def, MonoImage& thumb);

}  // namespace tarvex
