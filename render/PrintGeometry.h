// Placement of the print image on the printable area of a page.
#pragma once

#include <cstdint>

namespace tarvex {

struct PrintPlacement {
  int64_t W = 0, H = 0;  // print image: DX x dia and DY x dia, ties to even
  int64_t X = 0, Y = 0;  // top-left on the printable area: (PW - W) / 2,
                         // (PH - H) / 2, truncating towards zero
};

// dx, dy: printer resolution in dots per inch; pw, ph: printable area in
// device pixels; dia: the outer diameter in inches.
[[nodiscard]] PrintPlacement ComputePrintPlacement(int32_t dx, int32_t dy, int32_t pw,
                                                   int32_t ph, float dia);

}  // namespace tarvex
