/*
 * Renders the wheel enlarged, then lets each 8 x 8 block of that drawing decide one thumbnail
 * pixel.
 */
#include "render/Thumbnail.h"

#include <cstdint>

#include "render/Reduce.h"
#include "render/uDrawWheel.h"

namespace tarvex {

bool DrawThumbnail(const WheelDef& def, MonoImage& thumb) {
  const int64_t w = int64_t{kThumbnailScale} * thumb.Width();
  const int64_t h = int64_t{kThumbnailScale} * thumb.Height();
  // Checked in 64 bits before narrowing: a side of 268435456 gives 2147483648, one past int32_t.
  if (w > INT32_MAX || h > INT32_MAX) return false;
  MonoImage scratch;
  if (!scratch.Resize(static_cast<int>(w), static_cast<int>(h))) return false;
  TDrawWheel(def).Draw(scratch, ThumbnailPen(def));
  StretchBlackWins(scratch, thumb);
  return true;
}

}  // namespace tarvex
