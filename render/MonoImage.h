// A one-bit-per-pixel image: bit 0 is black, bit 1 is white, rows padded to
// whole 32-bit words. A newly sized image is all white.
//
// Rows are kept bottom row first, exactly as a one-bit BMP stores them, so
// that the file writer sends the pixel rows as one block. Within a row the
// most significant bit of the first byte is the leftmost pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tarvex {

enum class Color : uint8_t { Black = 0, White = 1 };

inline constexpr Color Inverse(Color c) {
  return c == Color::Black ? Color::White : Color::Black;
}

class MonoImage {
 public:
  MonoImage() = default;
  MonoImage(const MonoImage&) = delete;
  MonoImage& operator=(const MonoImage&) = delete;
  MonoImage(MonoImage&&) noexcept = default;
  MonoImage& operator=(MonoImage&&) noexcept = default;

  // Gives the image the size width x height, all white. Reuses the buffer
  // when it is large enough. Returns false (and leaves a 0 x 0 image) when
  // the size is negative or the memory cannot be had. 0 x 0 is legal.
  [[nodiscard]] bool Resize(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Bytes per stored row [in bytes]: ((width + 31) / 32) * 4.
  size_t Stride() const { return stride_; }
  // Bytes of all pixel rows: Stride() * Height().
  size_t ByteCount() const { return stride_ * static_cast<size_t>(height_); }

  // The pixel rows, bottom row first (BMP order). Writable access forgets
  // that the image is known to be of one colour (see UniformColor).
  const uint8_t* Bits() const { return bits_.get(); }
  uint8_t* Bits() { uniform_ = kNotUniform; return bits_.get(); }

  // The row with image row index y (0 is the top row).
  uint8_t* Row(int y) {
    uniform_ = kNotUniform;
    return bits_.get() + static_cast<size_t>(height_ - 1 - y) * stride_;
  }
  const uint8_t* Row(int y) const {
    return bits_.get() + static_cast<size_t>(height_ - 1 - y) * stride_;
  }

  // Per-pixel access, for tests and small images; out of range reads white
  // and writes nothing.
  Color Pixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);

  // Every pixel takes colour c; pad bits are kept zero.
  void Fill(Color c);

  // True when every pixel is known to have one colour, written to *c: set by
  // Resize and Fill, forgotten by SetPixel and by writable Bits() and Row().
  // Lets the drawing surface skip repainting a freshly sized image.
  bool UniformColor(Color* c) const {
    if (uniform_ == kNotUniform) return false;
    *c = static_cast<Color>(uniform_);
    return true;
  }

 private:
  int width_ = 0;
  int height_ = 0;
  size_t stride_ = 0;
  size_t capacity_ = 0;
  struct FreeBits {
    void operator()(uint8_t* p) const;
  };
  std::unique_ptr<uint8_t[], FreeBits> bits_;
  static constexpr uint8_t kNotUniform = 0xFF;
  uint8_t uniform_ = kNotUniform;  // a Color, or kNotUniform
};

}  // namespace tarvex
