// The wheel definition: the validated entries plus, per track, the blank
// flag, the cell count and the cell string. Written only by the entry rules
// (EntryRules.h); read by the renderer, the preview, the full-size image and
// printing.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tarvex {

// Wheel types: the index of the item in the wheel-type choice.
enum WheelTypeIndex : int32_t {
  wtUnencoded = 0,   // "Unencoded"                   UNC
  wtIndex = 1,       // "Unencoded with Index Track"  IDX
  wtQuad = 2,        // "Two Track Quadrature"        TWO
  wtQuadIndex = 3,   // "Two Track Quad with Index"   TWI
  wtGray = 4,        // "Absolute Postion Gray Code"  GRA
  wtBinary = 5,      // "Absolute Position Binary"    BIN
  wtCustom = 6,      // "Custom"                      CUS
};
inline constexpr int kWheelTypeCount = 7;
inline constexpr int kMaxTracks = 8;
inline constexpr int64_t kMaxImageSide = 28800;

// Captions and three-letter codes, by wheel type.
inline constexpr std::array<const char*, kWheelTypeCount> kWheelTypeCaptions = {
    "Unencoded", "Unencoded with Index Track", "Two Track Quadrature",
    "Two Track Quad with Index", "Absolute Postion Gray Code",
    "Absolute Position Binary", "Custom"};
inline constexpr std::array<const char*, kWheelTypeCount> kWheelTypeCodes = {
    "UNC", "IDX", "TWO", "TWI", "GRA", "BIN", "CUS"};

inline constexpr bool IsAbsoluteType(int32_t t) { return t == wtGray || t == wtBinary; }

// Track arrays are indexed by track number 1..8 (index 0 is unused), track 1
// being the outermost ring.
struct WheelDef {
  int32_t WheelType = 0;
  int32_t NumTracks = 0;
  float OuterDia = 0.0f;  // inches
  float InnerDia = 0.0f;  // inches
  int32_t PixPerIn = 0;
  int32_t Direction = 0;  // 0 "Incr CW", 1 "Incr CCW"
  bool NegImage = false;
  std::array<int32_t, kMaxTracks + 1> TrackCells{};
  std::array<std::string, kMaxTracks + 1> TrackData{};
  std::array<bool, kMaxTracks + 1> BlankTrack{};
};

}  // namespace tarvex
