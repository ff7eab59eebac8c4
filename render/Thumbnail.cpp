#include "render/Thumbnail.h"

#include "render/Reduce.h"
#include "render/uDrawWheel.h"

namespace tarvex {

bool DrawThumbnail(const WheelDef& def, MonoImage& thumb) {
  MonoImage scratch;
  if (!scratch.Resize(kThumbnailScale * thumb.Width(), kThumbnailScale * thumb.Height()))
    return false;
  TDrawWheel(def).Draw(scratch, ThumbnailPen(def));
  StretchBlackWins(scratch, thumb);
  return true;
}

}  // namespace tarvex
