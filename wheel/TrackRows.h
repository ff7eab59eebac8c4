// The arrangement of the eight track rows for a wheel type and a track count,
// as plain data: what the window shows, and what the headless renderer
// applies to its row entries.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "wheel/EntryRules.h"
#include "wheel/WheelDef.h"

namespace tarvex {

// Cell labels of the absolute rows, 1..8 (index 0 unused): for n tracks,
// track i shows CellLabels[8 - n + i].
inline constexpr std::array<const char*, kMaxTracks + 1> kCellLabels = {
    "", "256", "128", "64", "32", "16", "8", "4", "2"};

inline constexpr const char* kCodeTrackText = " Code Track";
inline constexpr const char* kIndexTrackText = "Index Track";
inline constexpr const char* kITrackText = "        I Track";
inline constexpr const char* kQTrackText = "       Q Track";
inline constexpr const char* kCellsHint = "Enter the desired number of cells";
inline constexpr const char* kStringHint = "Enter a track string.1 = filled, 0 = blank";
inline constexpr const char* kNoCodeHint = "Check for a blank track";
inline constexpr int kNarrowTrackBox = 42;
inline constexpr int kWideTrackBox = 635;

struct TrackRowState {
  bool NoCodeVisible = false;
  bool NoCodeEnabled = true;
  bool EditVisible = false;
  bool EditReadOnly = false;
  int EditWidth = 0;          // 42 or 635 for a visible box; 0: left as it was
  const char* EditHint = "";  // for a visible box; "": left as it was
  std::string EditText;       // the absolute types' cell labels, otherwise empty
};

struct TrackRowsArrangement {
  bool CountInRange = false;  // n was 1..8; otherwise every row is hidden
  int32_t Count = 0;          // n after raising to the type's minimum
  bool Raised = false;        // Count differs from the n passed in
  int32_t FirstNoCodeRow = 0, LastNoCodeRow = 0;
  std::array<TrackRowState, kMaxTracks + 1> Rows{};  // 1..8
  bool CodeLabelVisible = false, IndexLabelVisible = false, QuadLabelVisible = false;
  std::string CodeLabel, IndexLabel, QuadLabel;  // captions where visible
  bool DirectionEnabled = false;
};

// The fewest tracks of a wheel type: 2 for types 1, 2, 4, 5; 3 for type 3;
// 1 otherwise.
[[nodiscard]] int32_t MinimumTrackCount(int32_t wheelType);

// The final arrangement for wheel type t and the parsed track count n.
[[nodiscard]] TrackRowsArrangement ArrangeTrackRows(int32_t wheelType, int32_t n);

// The entries as the window holds them once `typed` is entered into it in
// the window's order: the wheel type and the track count arrange the rows
// (the count raised to the type's minimum), each row that takes an entry
// gets its text, each No Code box that can be checked gets its mark, and a
// marked row is emptied. Rows that take no entry hold what the arrangement
// puts there (nothing, or the cell counts of the absolute types); marks the
// window does not offer stay off. A track count that is not a whole number
// from 1 to 8 arranges no rows: every row is empty and unmarked. The other
// entries are kept as they are.
[[nodiscard]] EntryInput ArrangeEntries(const EntryInput& typed);

}  // namespace tarvex
