// Row-level primitives of the one-bit image: the one routine that writes
// pixels (a horizontal span in one colour) and the word scans that find the
// next pixel of a colour. Rows are MSB-first: bit 7 of byte 0 is pixel 0.
// Everything the drawing surface does ends in these; geometry never touches
// the pixel storage itself.
#pragma once

#include <cstdint>
#include <algorithm>
#include <cstring>

#include "render/MonoImage.h"

namespace tarvex::spans {

// Shared rows. While several threads fill one image, every access to its
// bytes is atomic (relaxed): a thread's word scans read bytes in which
// another thread sets pixels of its own. Whole words are read as aligned
// 64-bit loads; the image's storage is a whole number of 8-byte words from
// an 8-byte boundary (MonoImage), so the aligned words around any of its
// bytes lie inside it.
inline uint8_t LoadSharedByte(const uint8_t* p) { return __atomic_load_n(p, __ATOMIC_RELAXED); }
inline uint64_t LoadAlignedWord(const uint8_t* p) {  // p 8-byte aligned
  return __atomic_load_n(reinterpret_cast<const uint64_t*>(p), __ATOMIC_RELAXED);
}

// Bytes b0 .. b1-1 of a shared row all take the value v.
inline void StoreShared(uint8_t* row, int32_t b0, int32_t b1, uint8_t v) {
  int32_t b = b0;
  for (; b < b1 && (reinterpret_cast<uintptr_t>(row + b) & 7) != 0; ++b)
    __atomic_store_n(row + b, v, __ATOMIC_RELAXED);
  const uint64_t word = v ? ~uint64_t{0} : 0;
  for (; b + 8 <= b1; b += 8)
    __atomic_store_n(reinterpret_cast<uint64_t*>(row + b), word, __ATOMIC_RELAXED);
  for (; b < b1; ++b) __atomic_store_n(row + b, v, __ATOMIC_RELAXED);
}

// Pixels x0 .. x1-1 of `row` take colour c. Expects 0 <= x0, x1 <= width;
// an empty span (x1 <= x0) writes nothing. Shared: other threads fill the
// same row at the same time, each in pixels of its own, so the two end
// bytes, which may hold another thread's pixels, change by atomic
// read-modify-write, and the whole bytes between them, this span's alone,
// by atomic stores.
template <bool Shared>
inline void FillSpan(uint8_t* row, int32_t x0, int32_t x1, Color c) {
  if (x1 <= x0) return;
  const int32_t b0 = x0 >> 3, b1 = (x1 - 1) >> 3;
  const uint8_t m0 = static_cast<uint8_t>(0xFFu >> (x0 & 7));
  const uint8_t m1 = static_cast<uint8_t>(0xFFu << (7 - ((x1 - 1) & 7)));
  const bool white = c == Color::White;
  auto put = [&](int32_t b, uint8_t m) {
    if constexpr (Shared) {
      if (white) __atomic_fetch_or(row + b, m, __ATOMIC_RELAXED);
      else __atomic_fetch_and(row + b, static_cast<uint8_t>(~m), __ATOMIC_RELAXED);
    } else {
      row[b] = white ? static_cast<uint8_t>(row[b] | m) : static_cast<uint8_t>(row[b] & ~m);
    }
  };
  if (b0 == b1) {
    put(b0, m0 & m1);
    return;
  }
  put(b0, m0);
  const uint8_t v = white ? 0xFF : 0x00;
  if constexpr (Shared) {
    StoreShared(row, b0 + 1, b1, v);
  } else if (b1 - b0 > 32) {
    std::memset(row + b0 + 1, v, static_cast<size_t>(b1 - b0 - 1));
  } else {  // short spans, the common case of a flood fill: no call
    for (int32_t b = b0 + 1; b < b1; ++b) row[b] = v;
  }
  put(b1, m1);
}

inline void Fill(uint8_t* row, int32_t x0, int32_t x1, Color c) { FillSpan<false>(row, x0, x1, c); }

// The same for a row of rowBytes bytes, a short span (at most 57 pixels,
// the pen's piece of a row) as one read and one write of the 8 bytes from
// its first: the bytes past the span are written back as they were.
[[gnu::always_inline]] inline void FillShort(uint8_t* row, int32_t rowBytes, int32_t x0, int32_t x1,
                                             Color c) {
  const int32_t n = x1 - x0, b = x0 >> 3;
  if (n <= 0 || n > 57 || b + 8 > rowBytes) {
    FillSpan<false>(row, x0, x1, c);
    return;
  }
  const uint64_t m = __builtin_bswap64((~uint64_t{0} >> (64 - n)) << (64 - n - (x0 & 7)));
  uint64_t v;
  std::memcpy(&v, row + b, 8);
  v = c == Color::White ? v | m : v & ~m;
  std::memcpy(row + b, &v, 8);
}
inline void FillShared(uint8_t* row, int32_t x0, int32_t x1, Color c) {
  FillSpan<true>(row, x0, x1, c);
}

// The 8 bytes from byte b on as one big-endian word (pixel 8b is bit 63);
// bytes at or past nbytes read as 0.
inline uint64_t LoadBE(const uint8_t* row, int32_t b, int32_t nbytes) {
  uint64_t w = 0;
  if (b + 8 <= nbytes) {
    std::memcpy(&w, row + b, 8);
    return __builtin_bswap64(w);
  }
  for (int32_t i = 0; i < 8; ++i) w = (w << 8) | (b + i < nbytes ? row[b + i] : 0u);
  return w;
}

// Scans of a shared row, by the aligned words that hold it: the byte
// offset from `row` of the aligned word holding byte b (down to -7), and
// that word big-endian (the pixel at 8 times the offset is bit 63). Pixels
// outside the row that such a word holds are never reported.
inline int64_t AlignedOffset(const uint8_t* row, int32_t b) {
  const uintptr_t r = reinterpret_cast<uintptr_t>(row);
  return static_cast<int64_t>(((r + static_cast<uintptr_t>(b)) & ~uintptr_t{7}) - r);
}
inline uint64_t SharedWordBE(const uint8_t* row, int64_t a) {
  return __builtin_bswap64(LoadAlignedWord(row + a));
}

// The first x in [x, end) whose pixel has colour c, or end when there is
// none. 0 <= x, end <= width; rowBytes is the length of the row's storage
// (whole words may be read up to there, never past it).
template <bool Shared = false>
inline int32_t FindNext(const uint8_t* row, int32_t rowBytes, int32_t x, int32_t end, Color c) {
  if (x >= end) return end;
  const uint64_t flip = c == Color::White ? 0 : ~uint64_t{0};  // wanted pixels become 1 bits
  if constexpr (Shared) {
    for (int64_t a = AlignedOffset(row, x >> 3);; a += 8) {
      const int64_t p0 = 8 * a;  // the pixel of bit 63
      uint64_t w = SharedWordBE(row, a) ^ flip;
      if (x > p0) w &= ~uint64_t{0} >> (x - p0);
      if (w) return static_cast<int32_t>(std::min<int64_t>(p0 + __builtin_clzll(w), end));
      if (p0 + 64 >= end) return end;
    }
  }
  const int32_t nbytes = rowBytes;
  while (x < end) {
    const int32_t b = x >> 3;
    uint64_t w = (LoadBE(row, b, nbytes) ^ flip) & (~uint64_t{0} >> (x - 8 * b));
    if (w) {
      const int32_t r = 8 * b + __builtin_clzll(w);
      return r < end ? r : end;
    }
    x = 8 * b + 64;
  }
  return end;
}

// The last x in [begin, x] whose pixel has colour c, or begin - 1 when there
// is none. 0 <= begin, x < width; rowBytes as for FindNext.
template <bool Shared = false>
inline int32_t FindPrev(const uint8_t* row, int32_t rowBytes, int32_t x, int32_t begin, Color c) {
  if (x < begin) return begin - 1;
  const uint64_t flip = c == Color::White ? 0 : ~uint64_t{0};
  if constexpr (Shared) {
    for (int64_t a = AlignedOffset(row, x >> 3);; a -= 8) {
      const int64_t p0 = 8 * a;
      const uint64_t w = (SharedWordBE(row, a) ^ flip) & (~uint64_t{0} << (63 - (x - p0)));
      if (w) {
        const int64_t r = p0 + 63 - __builtin_ctzll(w);
        return r >= begin ? static_cast<int32_t>(r) : begin - 1;
      }
      if (p0 <= begin) return begin - 1;
      x = static_cast<int32_t>(p0 - 1);
    }
  }
  const int32_t nbytes = rowBytes;
  while (x >= begin) {
    const int32_t sb = (x >> 3) >= 7 ? (x >> 3) - 7 : 0;  // window of 64 pixels ending at x
    const int32_t k = x - 8 * sb;                            // 0..63
    uint64_t w = (LoadBE(row, sb, nbytes) ^ flip) & (~uint64_t{0} << (63 - k));
    if (w) {
      const int32_t r = 8 * sb + 63 - __builtin_ctzll(w);
      return r >= begin ? r : begin - 1;
    }
    if (sb == 0) return begin - 1;
    x = 8 * sb - 1;
  }
  return begin - 1;
}

template <bool Shared = false>
inline Color Get(const uint8_t* row, int32_t x) {
  const uint8_t v = Shared ? LoadSharedByte(row + (x >> 3)) : row[x >> 3];
  return (v >> (7 - (x & 7))) & 1 ? Color::White : Color::Black;
}

// Of the pixels of a word read big-endian from a row (pixel i as bit
// 63 - i; 1 bits: `open`), those that reach one of the seeds s (a subset of
// open) through open pixels of the word alone.
[[gnu::always_inline]] inline uint64_t RunsThrough(uint64_t open, uint64_t s) {
  // Towards bit 63: the carry of open + s runs from a run's lowest seed up
  // to the run's end, passing its other seeds as ones.
  uint64_t f = (open & ((open + s) ^ open)) | s;
  // Towards bit 0: in doubling steps, p marking the pixels whose next
  // 2^k pixels are all open.
  uint64_t p = open;
  f |= p & (f >> 1);
  p &= p >> 1;
  f |= p & (f >> 2);
  p &= p >> 2;
  f |= p & (f >> 4);
  p &= p >> 4;
  f |= p & (f >> 8);
  p &= p >> 8;
  f |= p & (f >> 16);
  p &= p >> 16;
  f |= p & (f >> 32);
  return f;
}

}  // namespace tarvex::spans
