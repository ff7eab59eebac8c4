#include "wheel/TrackPatterns.h"

#include <cstdint>

namespace tarvex {

int32_t PowerOfTwo(int32_t n) {
  // Doubling 1 n times; in 32 bits that wraps to INT32_MIN at n = 31 and to
  // 0 from n = 32 on. Computed by a shift so a large n costs nothing.
  if (n <= 0) return 1;
  if (n >= 32) return 0;
  return static_cast<int32_t>(uint32_t{1} << n);
}

void MakeGrayTracks(WheelDef& def, int32_t n) {
  if (n < 1 || n > kMaxTracks) return;
  // Rows 1..256 and columns 1..8 (index 0 of each unused), '0' or '1'.
  // Row r holds the Gray code word of position r - 1, column 8 its least
  // significant bit.
  char table[256 + 1][kMaxTracks + 1];
  for (auto& row : table)
    for (char& cell : row) cell = '0';
  table[1][8] = '0';
  table[2][8] = '1';
  for (int32_t k = 2; k <= n; ++k) {
    const int32_t p = PowerOfTwo(k);
    // Reflect rows 1..p/2 into p..p/2+1, then set bit k - 1: 0 in the first
    // half, 1 in the mirrored half.
    for (int32_t r = 1; r <= p / 2; ++r)
      for (int c = 1; c <= kMaxTracks; ++c) table[p + 1 - r][c] = table[r][c];
    for (int32_t r = 1; r <= p / 2; ++r) table[r][9 - k] = '0';
    for (int32_t r = p / 2 + 1; r <= p; ++r) table[r][9 - k] = '1';
  }
  const int32_t positions = PowerOfTwo(n);
  for (int32_t t = 1; t <= n; ++t) {
    std::string& data = def.TrackData[t];
    data.reserve(data.size() + positions);
    for (int32_t r = 1; r <= positions; ++r) data.push_back(table[r][9 - t]);
  }
}

std::string AlternatingString(int32_t cells) {
  std::string s;
  if (cells <= 0) return s;
  s.resize(static_cast<size_t>(cells));
  for (int32_t j = 0; j < cells; ++j) s[j] = (j & 1) ? '1' : '0';  // j from 0: odd j is even
  return s;
}

std::string IndexString(int32_t cells) {
  std::string s;
  if (cells <= 0) return s;
  s.assign(static_cast<size_t>(cells), '0');
  s[0] = '1';
  return s;
}

void QuadraturePair(int32_t c, std::string& i, std::string& q) {
  i.clear();
  q.clear();
  if (c <= 0) return;
  const size_t len = 2 * static_cast<size_t>(c);
  i.reserve(len);
  q.reserve(len);
  for (int32_t j = 1; j <= c; ++j) {
    if (j & 1) {
      i += "00";
      q += "10";
    } else {
      i += "11";
      q += "01";
    }
  }
}

void BuildTrackStrings(WheelDef& def, const std::array<std::string, kMaxTracks + 1>& rowTexts) {
  const int32_t n = def.NumTracks < 0 ? 0 : (def.NumTracks > kMaxTracks ? kMaxTracks : def.NumTracks);
  switch (def.WheelType) {
    case wtUnencoded:
    case wtBinary:
      for (int32_t t = 1; t <= n; ++t)
        if (!def.BlankTrack[t]) def.TrackData[t] = AlternatingString(def.TrackCells[t]);
      break;
    case wtIndex: {
      const int32_t c = def.TrackCells[1];
      def.TrackData[1] = AlternatingString(c);
      def.TrackData[2] = IndexString(c);
      break;
    }
    case wtQuad:
    case wtQuadIndex: {
      const int32_t c = def.TrackCells[1];
      QuadraturePair(c, def.TrackData[1], def.TrackData[2]);
      // The index track takes the count as entered, before the doubling.
      if (def.WheelType == wtQuadIndex) def.TrackData[3] = IndexString(c);
      def.TrackCells[1] = static_cast<int32_t>(def.TrackData[1].size());
      def.TrackCells[2] = static_cast<int32_t>(def.TrackData[2].size());
      break;
    }
    case wtGray:
      MakeGrayTracks(def, n);
      break;
    case wtCustom:
      for (int32_t t = 1; t <= n; ++t)
        if (!def.BlankTrack[t]) def.TrackData[t] = rowTexts[t];
      break;
    default:
      break;
  }
}

}  // namespace tarvex
