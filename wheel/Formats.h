// Number formats of the window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "wheel/EntryRules.h"

namespace tarvex {

// "##0.0##": at least one digit before the separator, one to three after,
// rounded half away from zero at the third decimal: 2 -> "2.0",
// 0.125 -> "0.125", 0.1234 -> "0.123", 1.5 -> "1.5".
[[nodiscard]] std::string FormatDiameter(float value, char sep);

// The .bmp size estimate in megabytes: s = ppi * dia and s * s / 8000000 at
// extended precision, formatted "###0.0" (one decimal, half away from zero,
// no grouping): 1200 and 2.0 -> "0.7", 12000 and 2.4 -> "103.7".
[[nodiscard]] std::string BMPSizeText(int32_t ppi, float dia, char sep);

// The estimate for the entries' resolution and outer diameter, or none when
// either text does not parse.
[[nodiscard]] std::optional<std::string> BMPSizeEstimate(const EntryInput& in);

}  // namespace tarvex
