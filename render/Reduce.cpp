#include "render/Reduce.h"

#include <cstring>
#include <vector>

#include "render/Spans.h"

namespace tarvex {
namespace {

// Source range [first, last) of target index t along an axis of s source and
// n target pixels.
struct Range {
  int32_t first, last;
};
Range Cover(int64_t t, int64_t s, int64_t n) {
  const int64_t a = t * s / n;
  if (n >= s) return {static_cast<int32_t>(a), static_cast<int32_t>(a + 1)};  // repeat
  return {static_cast<int32_t>(a), static_cast<int32_t>((t + 1) * s / n)};
}

// acc &= row over n bytes: a white bit survives only when white in both, so
// black wins.
void AndInto(uint8_t* acc, const uint8_t* row, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t a, b;
    std::memcpy(&a, acc + i, 8);
    std::memcpy(&b, row + i, 8);
    a &= b;
    std::memcpy(acc + i, &a, 8);
  }
  for (; i < n; ++i) acc[i] &= row[i];
}

// True when every pixel first .. last-1 of the row is white.
bool AllWhite(const uint8_t* row, int32_t nbytes, int32_t first, int32_t last) {
  const int32_t len = last - first;
  if (len <= 56) {
    const uint64_t w = spans::LoadBE(row, first >> 3, nbytes) << (first & 7);
    return (~w >> (64 - len)) == 0;
  }
  return spans::FindNext(row, nbytes, first, last, Color::Black) == last;
}

}  // namespace

void StretchBlackWins(const MonoImage& src, MonoImage& dst) {
  const int32_t sw = src.Width(), sh = src.Height();
  const int32_t tw = dst.Width(), th = dst.Height();
  if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0) return;
  const size_t sstride = src.Stride(), tstride = dst.Stride();
  const int32_t snbytes = static_cast<int32_t>(sstride);

  std::vector<Range> cols;
  const bool sameWidth = sw == tw;
  const bool eighth = sw == 8 * static_cast<int64_t>(tw);  // the thumbnail: whole bytes
  if (!sameWidth && !eighth) {
    cols.resize(static_cast<size_t>(tw));
    for (int32_t x = 0; x < tw; ++x) cols[x] = Cover(x, sw, tw);
  }

  std::vector<uint8_t> acc(sstride);
  Range prev{-1, -1};
  for (int32_t ty = 0; ty < th; ++ty) {
    uint8_t* trow = dst.Row(ty);
    const Range rows = Cover(ty, sh, th);
    if (rows.first == prev.first && rows.last == prev.last) {  // a repeated row
      std::memcpy(trow, dst.Row(ty - 1), tstride);
      continue;
    }
    prev = rows;
    const uint8_t* line = src.Row(rows.first);
    if (rows.last - rows.first > 1) {
      std::memcpy(acc.data(), line, sstride);
      for (int32_t y = rows.first + 1; y < rows.last; ++y) AndInto(acc.data(), src.Row(y), sstride);
      line = acc.data();
    }
    if (sameWidth) {
      std::memcpy(trow, line, tstride);  // pad bits are zero in the source as well
      continue;
    }
    std::memset(trow, 0, tstride);
    if (eighth) {
      for (int32_t x = 0; x < tw; ++x)
        if (line[x] == 0xFF) trow[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
      continue;
    }
    for (int32_t x = 0; x < tw; ++x)
      if (AllWhite(line, snbytes, cols[x].first, cols[x].last))
        trow[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
  }
}

}  // namespace tarvex
