// The one-bit BMP file: a 14-byte file header, a 40-byte information header,
// a two-entry colour table (0 black, 1 white) and the pixel rows bottom row
// first, each padded to whole 32-bit words with zero pad bits.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "render/MonoImage.h"

namespace tarvex {

inline constexpr size_t kBmpHeaderSize = 14 + 40 + 2 * 4;  // 62

// The 62 header bytes for a width x height one-bit image.
[[nodiscard]] std::array<uint8_t, kBmpHeaderSize> BmpHeader(int32_t width, int32_t height);

// The whole file in memory (tests, small images).
[[nodiscard]] std::vector<uint8_t> EncodeBmp(const MonoImage& image);

enum class BmpWriteResult {
  Ok,
  EmptyImage,  // a 0 x 0 image: nothing is written
  Failed,      // `reason` holds the system's reason
};

// Writes the image to `path` in a few large writes, through the one file
// writer (io/FileWriter.h): a regular file is replaced only when the new one
// is complete, so a failed write leaves neither a truncated file nor a
// damaged earlier one; a device or FIFO is written as it is; "-" is standard
// output.
[[nodiscard]] BmpWriteResult WriteBmpFile(const MonoImage& image, const std::string& path,
                                          std::string* reason);

}  // namespace tarvex
