// The 34-byte settings file: no header, little-endian fields.
//   0 Top i32 | 4 Left i32 | 8 WheelType i32 | 12 NumTracks i32 |
//   16 OuterDia f32 | 20 InnerDia f32 | 24 PixPerIn i32 | 28 Direction i32 |
//   32 NegImage u8 | 33 ShowToolTips u8
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "wheel/EntryRules.h"

namespace tarvex {

inline constexpr size_t kSettingsSize = 34;
inline constexpr const char* kSettingsFileName = "Tarvex.dat";

// The defaults are the fields' initial values: they hold without a file,
// for a field the file does not fully hold, and for an entry that does not
// parse when the settings are saved.
struct Settings {
  std::optional<int32_t> Top, Left;  // none without a file (or a short one)
  int32_t WheelType = 0;
  int32_t NumTracks = 1;
  float OuterDia = 2.0f;
  float InnerDia = 0.5f;
  int32_t PixPerIn = 1200;
  int32_t Direction = 0;
  bool NegImage = false;
  bool ShowToolTips = true;
};

// Reads the fields in order; a field the data does not fully hold keeps its
// default. Bytes beyond 34 are ignored. A Boolean byte is true when non-zero.
[[nodiscard]] Settings DecodeSettings(const uint8_t* data, size_t size);

// The 34 bytes of the file. Top and Left without a value are written as 0.
[[nodiscard]] std::array<uint8_t, kSettingsSize> EncodeSettings(const Settings& s);

// The entries as the file keeps them: the wheel type, direction and negative
// flag as they are, each number from its text or, when the text does not
// parse, the field's default. Top, Left and ShowToolTips are not entries:
// they are taken from `window`.
[[nodiscard]] Settings SettingsFromEntries(const EntryInput& in, const Settings& window);

// Decoded values as the window can show them: a direction other than 0 or 1
// and a diameter that is no finite number take their defaults. Everything
// else, an unknown wheel type included, stays as stored.
[[nodiscard]] Settings ShowableSettings(Settings s);

}  // namespace tarvex
