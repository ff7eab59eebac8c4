// The entry rules: from the texts and choices of the window to either the
// first error in the fixed order or a filled wheel definition.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "wheel/WheelDef.h"

namespace tarvex {

// The entries as the window holds them at the moment of validation.
struct EntryInput {
  std::string ODText, IDText, PixInText, NumTracksText;
  int32_t WheelType = 0;   // selected index, -1 for none
  int32_t Direction = 0;   // selected index of the direction choice
  bool NegImage = false;
  std::array<std::string, kMaxTracks + 1> RowText{};  // track rows 1..8
  std::array<bool, kMaxTracks + 1> NoCode{};          // "No Code" marks 1..8
  char DecimalSep = '.';   // the locale's decimal separator

  friend bool operator==(const EntryInput&, const EntryInput&) = default;
};

// Entry boxes that can show an error, by number.
enum EntryBox : int32_t { ebNumTracks = 1, ebOD = 2, ebID = 3, ebPixIn = 4 };

enum class EntryError {
  None,
  EditBox,    // SetEditBoxError(Box, Text)
  IDGreater,  // "OD must be greater than ID"
  TooLarge,   // "Too large!  Reduce OD or Pixels per inch."
  TrackData,  // "Missing or invalid track data"
};

struct EntryReport {
  EntryError Kind = EntryError::None;
  int32_t Box = 0;     // for EditBox: 1..4
  std::string Text;    // for EditBox: " > 0.1", " > 0" or "1 to 8"
};

inline constexpr const char* kIDGreaterText = "OD must be greater than ID";
inline constexpr const char* kTooLargeText = "Too large!  Reduce OD or Pixels per inch.";
inline constexpr const char* kTrackDataText = "Missing or invalid track data";

// Largest number of cells one track may have after the quadrature doubling.
// The largest image's outer circumference is about 90,000 pixels, so more
// cells than this cannot even be one pixel wide; the bound keeps every string
// small and 2c far from the 32-bit limit.
inline constexpr int32_t kMaxTrackCells = 100000;

// Runs the checks in their fixed order. On the first error fills `report`
// and returns false; `def` is then untouched, except after the final
// cell-count check, where the scalars, blank flags and counts are rewritten
// and every cell string is empty. On success fills every field of `def`,
// builds the cell strings and returns true with report.Kind == None.
// Without `limitImageSide` the image-side limit (step 8) is not checked: for
// outputs drawn without an image, such as the vector files.
[[nodiscard]] bool ValidateEntries(const EntryInput& in, WheelDef& def, EntryReport& report,
                                   bool limitImageSide = true);

}  // namespace tarvex
