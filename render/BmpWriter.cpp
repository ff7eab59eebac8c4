/*
 * Turns a MonoImage into a BMP with one bit per pixel, either in memory or through the file
 * writer. Both ways put the header from BmpHeader in front of the image's bits, which are copied
 * unchanged, so the image must already hold its rows padded to 32-bit words and bottom row first.
 */
#include "render/BmpWriter.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include "io/FileWriter.h"

namespace tarvex {
namespace {

// Stores the low 16 bits with the lowest byte first, whatever the host's byte order: 0x1234
// becomes 34 12.
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Bytes of one stored row: the width in bits rounded up to whole 32-bit words.
uint64_t RowBytes(int64_t width) { return (static_cast<uint64_t>(width) + 31) / 32 * 4; }

// The image fits the 32-bit size fields of the format.
bool Representable(int64_t width, int64_t height) {
  // The signs are tested first, since a negative value cast to unsigned would become huge. The
  // product is taken in 64 bits: 100000 by 400000 pixels gives rows of 12500 bytes and 5000000000
  // in all, above UINT32_MAX, so it is refused.
  return width >= 0 && height >= 0 &&
         kBmpHeaderSize + RowBytes(width) * static_cast<uint64_t>(height) <= UINT32_MAX;
}

}  // namespace

std::array<uint8_t, kBmpHeaderSize> BmpHeader(int32_t width, int32_t height) {
  std::array<uint8_t, kBmpHeaderSize> h{};
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  const uint64_t image = RowBytes(width) * static_cast<uint64_t>(height);
  // An image too large for the field is recorded with 0 bytes, not with a truncated product; its
  // width and height are still written.
  const uint32_t imageBytes = Representable(width, height) ? static_cast<uint32_t>(image) : 0;
  uint8_t* p = h.data();
  // File header (14 bytes).
  p[0] = 'B';
  p[1] = 'M';
  // This sum cannot wrap, because Representable counts the header too.
  Put32(p + 2, static_cast<uint32_t>(kBmpHeaderSize) + imageBytes);  // bfSize
  Put16(p + 6, 0);                                                   // bfReserved1
  Put16(p + 8, 0);                                                   // bfReserved2
  Put32(p + 10, static_cast<uint32_t>(kBmpHeaderSize));              // bfOffBits
  // Information header (40 bytes).
  Put32(p + 14, 40);                            // biSize
  Put32(p + 18, static_cast<uint32_t>(width));  // biWidth
  Put32(p + 22, static_cast<uint32_t>(height)); // biHeight > 0: bottom row first
  Put16(p + 26, 1);                             // biPlanes
  Put16(p + 28, 1);                             // biBitCount
  Put32(p + 30, 0);                             // biCompression: BI_RGB
  Put32(p + 34, imageBytes);                    // biSizeImage
  Put32(p + 38, 0);                             // biXPelsPerMeter: not recorded
  Put32(p + 42, 0);                             // biYPelsPerMeter
  Put32(p + 46, 2);                             // biClrUsed
  Put32(p + 50, 0);                             // biClrImportant
  // Colour table: 0 black, 1 white (blue, green, red, reserved).
  uint8_t* pal = p + 14 + 40;
  pal[0] = pal[1] = pal[2] = pal[3] = 0x00;
  pal[4] = pal[5] = pal[6] = 0xFF;
  pal[7] = 0x00;
  return h;
}

std::vector<uint8_t> EncodeBmp(const MonoImage& image) {
  const auto header = BmpHeader(image.Width(), image.Height());
  std::vector<uint8_t> out(header.size() + image.ByteCount());
  std::memcpy(out.data(), header.data(), header.size());
  // An image without bytes gives the header alone; memcpy must not get a null pointer even for a
  // length of zero.
  if (image.ByteCount() > 0)
    std::memcpy(out.data() + header.size(), image.Bits(), image.ByteCount());
  return out;
}

BmpWriteResult WriteBmpFile(const MonoImage& image, const std::string& path,
                            std::string* reason) {
  auto fail = [&](int err) {
    if (reason) *reason = std::strerror(err);
    return BmpWriteResult::Failed;
  };
  if (image.Width() <= 0 || image.Height() <= 0) {
    if (reason) *reason = "the image has no pixels";
    return BmpWriteResult::EmptyImage;
  }
  // Checked before the header is built, so no file is written with the 0 that BmpHeader would put
  // in its size field.
  if (!Representable(image.Width(), image.Height())) return fail(EFBIG);

  const auto header = BmpHeader(image.Width(), image.Height());
  // The chunks only point at the header and the image's bits, so both must stay alive until the
  // write returns.
  const FileChunk chunks[2] = {{header.data(), header.size()}, {image.Bits(), image.ByteCount()}};
  if (!WriteOutputFile(path, chunks, reason)) return BmpWriteResult::Failed;
  return BmpWriteResult::Ok;
}

}  // namespace tarvex
