#include "render/PrintGeometry.h"

#include "wheel/NumParse.h"

namespace tarvex {

namespace {

// (area - size) / 2, truncating toward zero, without overflow for a
// saturated size.
int64_t CentredEdge(int32_t area, int64_t size) {
  const __int128 edge = (static_cast<__int128>(area) - size) / 2;
  return static_cast<int64_t>(edge);  // |edge| <= 2^62 + 2^30
}

}  // namespace

PrintPlacement ComputePrintPlacement(int32_t dx, int32_t dy, int32_t pw, int32_t ph, float dia) {
  PrintPlacement p;
  // The products are exact in long double, as for the image side.
  p.W = RoundHalfEven(static_cast<long double>(dx) * static_cast<long double>(dia));
  p.H = RoundHalfEven(static_cast<long double>(dy) * static_cast<long double>(dia));
  // A print image larger than the area gets a negative edge; the odd pixel
  // of the difference goes to the right or bottom margin.
  p.X = CentredEdge(pw, p.W);
  p.Y = CentredEdge(ph, p.H);
  return p;
}

}  // namespace tarvex
