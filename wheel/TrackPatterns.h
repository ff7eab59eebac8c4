// Cell strings of every wheel type: one character per cell, '1' filled and
// '0' blank.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "wheel/WheelDef.h"

namespace tarvex {

// 2^n for n >= 0, 1 for a negative n (doubling 1 n times).
[[nodiscard]] int32_t PowerOfTwo(int32_t n);

// Appends to TrackData[1..n] the columns of the n-bit reflected Gray code,
// 2^n characters each, built with the 256 x 8 reflection table. n is 1..8.
void MakeGrayTracks(WheelDef& def, int32_t n);

// "0101...": character j (from 1) is '0' for odd j, '1' for even j.
[[nodiscard]] std::string AlternatingString(int32_t cells);
// "1000...": only the first cell filled.
[[nodiscard]] std::string IndexString(int32_t cells);
// The quadrature pair of an entered count c: I "0011..." and Q "1001...",
// 2c characters each.
void QuadraturePair(int32_t c, std::string& i, std::string& q);

// The string-building step: from WheelType, NumTracks, BlankTrack and
// TrackCells (every TrackData empty), fills TrackData of every coded track;
// for the quadrature types also sets TrackCells[1] and [2] to 2c.
// rowTexts[i] (1..8) are the texts of the track rows, used by "Custom".
void BuildTrackStrings(WheelDef& def, const std::array<std::string, kMaxTracks + 1>& rowTexts);

}  // namespace tarvex
