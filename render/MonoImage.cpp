#include "render/MonoImage.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "render/HelperThreads.h"

namespace tarvex {
namespace {

// Large images go on 2 MB-aligned memory that the kernel may back with huge
// pages: drawing walks the rows of a cell one after the other, each row on a
// page of its own with 4 KB pages, and the page-table walks dominated.
// Timed both ways in turn, on a quiet and on a loaded machine: with the
// hint the 28800 px Gray wheel takes about 15 % less (median) and half the
// system time, every image from 9600 px up gains, and the dense wheels come
// out even; now and then a run takes longer, when the kernel has to
// gather the huge pages first.
constexpr size_t kHugePage = size_t{2} << 20;

// The storage is a whole number of 8-byte words from an 8-byte boundary:
// threads that share the image read it as aligned words (Spans.h).
// Smaller images from the allocator, their pages handed out at once where
// they are many: one call for all costs about half of what taking them one
// fault at a time while the image is painted white does.
constexpr size_t kPopulateFrom = size_t{64} << 10;  // [in bytes]

void Populate(void* p, size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
  const uintptr_t page = 4096;
  const uintptr_t a = (reinterpret_cast<uintptr_t>(p) + page - 1) & ~(page - 1);
  const uintptr_t b = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(page - 1);
  // A hint: where the system has no such call, the pages come as written.
  if (b > a) madvise(reinterpret_cast<void*>(a), b - a, MADV_POPULATE_WRITE);
#else
  (void)p, (void)bytes;
#endif
}

uint8_t* AllocateBits(size_t bytes) {
  bytes = (bytes + 7) / 8 * 8;
  if (bytes < 2 * kHugePage) {
    void* p = std::malloc(bytes);
    if (p && bytes >= kPopulateFrom) Populate(p, bytes);
    return static_cast<uint8_t*>(p);
  }
  const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* p = nullptr;
  if (posix_memalign(&p, kHugePage, rounded) != 0) return nullptr;
  madvise(p, rounded, MADV_HUGEPAGE);  // a hint: without it the image still works
  return static_cast<uint8_t*>(p);
}

}  // namespace

void MonoImage::FreeBits::operator()(uint8_t* p) const { std::free(p); }

bool MonoImage::Resize(int width, int height) {
  if (width < 0 || height < 0) {
    width_ = height_ = 0;
    stride_ = 0;
    uniform_ = kNotUniform;
    return false;
  }
  const size_t stride = (static_cast<size_t>(width) + 31) / 32 * 4;
  const size_t bytes = stride * static_cast<size_t>(height);
  if (bytes > capacity_) {
    bits_.reset();
    capacity_ = 0;
    bits_.reset(AllocateBits(bytes));
    if (!bits_) {
      width_ = height_ = 0;
      stride_ = 0;
      return false;
    }
    capacity_ = bytes;
  }
  width_ = width;
  height_ = height;
  stride_ = stride;
  Fill(Color::White);
  return true;
}

Color MonoImage::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::White;
  return (Row(y)[x >> 3] >> (7 - (x & 7))) & 1 ? Color::White : Color::Black;
}

void MonoImage::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uniform_ = kNotUniform;
  uint8_t& b = bits_[static_cast<size_t>(height_ - 1 - y) * stride_ + (x >> 3)];
  const uint8_t m = static_cast<uint8_t>(0x80u >> (x & 7));
  b = c == Color::White ? (b | m) : (b & ~m);
}

namespace {

// Sets the bytes of a large block a quarter each on up to four threads: on
// a freshly allocated image this is the first touch of its pages, and the
// kernel then clears the pages it hands out on all four at once.
void MemsetLarge(uint8_t* p, uint8_t v, size_t n) {
  constexpr size_t kShareAbove = size_t{32} << 20;  // [in bytes]
  if (n <= kShareAbove) {
    std::memset(p, v, n);
    return;
  }
  HelperThreads helpers(HelperThreads::DefaultHelpers());
  const int parts = helpers.DefaultHelpers() + 1;
  helpers.Run(parts, [&](int t) {
    const size_t a = n / parts * t, b = t + 1 == parts ? n : n / parts * (t + 1);
    std::memset(p + a, v, b - a);
  });
}

}  // namespace

void MonoImage::Fill(Color c) {
  uniform_ = static_cast<uint8_t>(c);
  if (ByteCount() == 0) return;
  const size_t full = static_cast<size_t>(width_) / 8;  // whole bytes of pixels
  const int rest = width_ % 8;
  if (c == Color::Black) {
    MemsetLarge(bits_.get(), 0, ByteCount());
    return;
  }
  MemsetLarge(bits_.get(), 0xFF, ByteCount());
  if (full == stride_) return;  // no pad bits
  // Clear the pad bits of every row.
  const uint8_t last = static_cast<uint8_t>(0xFF00u >> rest);
  for (int y = 0; y < height_; ++y) {
    uint8_t* row = bits_.get() + static_cast<size_t>(y) * stride_;
    size_t i = full;
    if (rest) row[i++] = last;
    std::memset(row + i, 0, stride_ - i);
  }
}

}  // namespace tarvex
