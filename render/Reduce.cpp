#include "render/Reduce.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "render/HelperThreads.h"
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

// For each source column s, the first target column whose cover holds it;
// entry s = S is T. The covers of consecutive targets follow one another
// without gap or overlap when shrinking, and each source column is repeated
// over one or more consecutive targets when enlarging, so the targets of
// source columns a .. b-1 are first[a] .. max(first[b], first[b-1] + 1) - 1.
std::vector<int32_t> FirstTargets(int32_t s, int32_t n) {
  std::vector<int32_t> first(static_cast<size_t>(s) + 1, n);
  for (int32_t t = n - 1; t >= 0; --t) first[Cover(t, s, n).first] = t;
  // Shrinking, every source column lies in exactly one cover: carry the
  // target over the columns after its cover's first one.
  for (int32_t x = 1; x < s; ++x)
    if (first[x] == n) first[x] = first[x - 1];
  return first;
}

// acc = the AND of the rows, over n bytes: a white bit survives only when
// white in every row, so black wins. One pass over all rows at once.
void AndRows(uint8_t* acc, const uint8_t* const* rows, size_t count, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t a, b;
    std::memcpy(&a, rows[0] + i, 8);
    for (size_t r = 1; r < count; ++r) {
      std::memcpy(&b, rows[r] + i, 8);
      a &= b;
    }
    std::memcpy(acc + i, &a, 8);
  }
  for (; i < n; ++i) {
    uint8_t a = rows[0][i];
    for (size_t r = 1; r < count; ++r) a &= rows[r][i];
    acc[i] = a;
  }
}

// The target row all white over its width, pad bits zero.
void WhiteRow(uint8_t* row, int32_t width, size_t rowBytes) {
  std::memset(row, 0, rowBytes);
  spans::Fill(row, 0, width, Color::White);
}

}  // namespace

MonoRows MonoRows::Of(MonoImage& image) {
  MonoRows r;
  r.width = image.Width();
  r.height = image.Height();
  r.rowBytes = image.Stride();
  if (r.width > 0 && r.height > 0) {
    r.top = image.Row(0);
    r.step = -static_cast<ptrdiff_t>(image.Stride());
  }
  return r;
}

void StretchBlackWins(const MonoImage& src, const MonoRows& dst) {
  const int32_t sw = src.Width(), sh = src.Height();
  const int32_t tw = dst.width, th = dst.height;
  if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0 || !dst.top) return;
  const size_t sstride = src.Stride();
  const int32_t snbytes = static_cast<int32_t>(sstride);
  const size_t tbytes = dst.rowBytes;
  const size_t tused = (static_cast<size_t>(tw) + 7) / 8;

  const bool sameWidth = sw == tw;
  const bool eighth = sw == 8 * static_cast<int64_t>(tw);  // the thumbnail: whole bytes
  std::vector<int32_t> first;
  if (!sameWidth && !eighth) first = FirstTargets(sw, tw);

  // Target rows ty0 .. ty1-1; the first of them is always made anew.
  auto band = [&](int32_t ty0, int32_t ty1) {
    std::vector<uint8_t> acc(sstride);
    std::vector<const uint8_t*> merged;
    Range prev{-1, -1};
    for (int32_t ty = ty0; ty < ty1; ++ty) {
      uint8_t* trow = dst.Row(ty);
      const Range rows = Cover(ty, sh, th);
      if (rows.first == prev.first && rows.last == prev.last) {  // a repeated row
        std::memcpy(trow, dst.Row(ty - 1), tbytes);
        continue;
      }
      prev = rows;
      const uint8_t* line = src.Row(rows.first);
      if (rows.last - rows.first > 1) {
        merged.clear();
        for (int32_t y = rows.first; y < rows.last; ++y) merged.push_back(src.Row(y));
        AndRows(acc.data(), merged.data(), merged.size(), sstride);
        line = acc.data();
      }
      if (sameWidth) {
        std::memcpy(trow, line, tused);  // pad bits are zero in the source as well
        std::memset(trow + tused, 0, tbytes - tused);
        continue;
      }
      if (eighth) {
        std::memset(trow, 0, tbytes);
        for (int32_t x = 0; x < tw; ++x)
          if (line[x] == 0xFF) trow[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
        continue;
      }
      // White, then every black run of the source row blackens the targets
      // it reaches: the work follows the runs, not the pixels.
      WhiteRow(trow, tw, tbytes);
      for (int32_t x = spans::FindNext(line, snbytes, 0, sw, Color::Black); x < sw;) {
        const int32_t end = spans::FindNext(line, snbytes, x, sw, Color::White);
        const int32_t t0 = first[x];
        const int32_t t1 = first[end] > first[end - 1] ? first[end] : first[end - 1] + 1;
        spans::Fill(trow, t0, t1, Color::Black);
        x = spans::FindNext(line, snbytes, end, sw, Color::Black);
      }
    }
  };

  // A large stretch reads the whole source once, which takes one thread
  // far longer than the scans: bands of target rows go to helper threads.
  // Each band writes rows of its own, so any number of bands gives the same
  // image.
  const int64_t sourceBytes = static_cast<int64_t>(sstride) * sh;
  const int parts = static_cast<int>(std::min<int64_t>(
      {1 + HelperThreads::DefaultHelpers(), th / 64, sourceBytes / (4 << 20)}));
  if (parts <= 1) {
    band(0, th);
    return;
  }
  HelperThreads helpers(parts - 1);
  helpers.Run(parts, [&](int part) {
    band(static_cast<int32_t>(static_cast<int64_t>(th) * part / parts),
         static_cast<int32_t>(static_cast<int64_t>(th) * (part + 1) / parts));
  });
}

void MirrorRows(const MonoRows& rows) {
  if (rows.width <= 0 || rows.height <= 0 || !rows.top) return;
  static const auto reversed = [] {
    std::array<uint8_t, 256> t{};
    for (int v = 0; v < 256; ++v) {
      uint8_t r = 0;
      for (int b = 0; b < 8; ++b)
        if (v & (1 << b)) r |= static_cast<uint8_t>(0x80u >> b);
      t[v] = r;
    }
    return t;
  }();
  const int32_t w = rows.width;
  const size_t used = (static_cast<size_t>(w) + 7) / 8;
  const int shift = static_cast<int>(used * 8 - w);  // pad bits at the end of the last byte
  std::vector<uint8_t> line(used + 1);
  for (int32_t y = 0; y < rows.height; ++y) {
    uint8_t* row = rows.Row(y);
    // Reverse the bytes and the bits within them: the pad bits come first,
    // then shift the whole row left by their number.
    for (size_t i = 0; i < used; ++i) line[i] = reversed[row[used - 1 - i]];
    line[used] = 0;
    if (shift == 0) {
      std::memcpy(row, line.data(), used);
    } else {
      for (size_t i = 0; i < used; ++i)
        row[i] = static_cast<uint8_t>((line[i] << shift) | (line[i + 1] >> (8 - shift)));
    }
    std::memset(row + used, 0, rows.rowBytes - used);
  }
}

}  // namespace tarvex
