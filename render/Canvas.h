// The drawing surface of a one-bit image: a pen (width in pixels, colour)
// and a brush (colour), with fill rectangle, circle, straight stroke and
// border flood fill. Everything outside the image is clipped away.
#pragma once

#include <cstdint>

#include "render/MonoImage.h"

namespace tarvex {

class TCanvas {
 public:
  explicit TCanvas(MonoImage& image) : image_(image) {}

  void SetPen(int32_t width, Color color) { penWidth_ = width; penColor_ = color; }
  void SetBrush(Color color) { brushColor_ = color; }
  int32_t PenWidth() const { return penWidth_; }
  Color PenColor() const { return penColor_; }
  Color BrushColor() const { return brushColor_; }

  // Every pixel with x0 <= x < x1 and y0 <= y < y1 takes the brush colour.
  void FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

  // The circle inscribed in the bounding square (x0, y0)-(x1, y1): an outline
  // of the pen's width and colour centred on the circle, every pixel inside
  // the outline in the brush colour. A square given the wrong way round draws
  // the circle of the absolute radius.
  void Ellipse(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

  // A straight stroke of the pen's width and colour from the current
  // position to (x, y), which becomes the current position.
  void MoveTo(int32_t x, int32_t y) { curX_ = x; curY_ = y; }
  void LineTo(int32_t x, int32_t y);

  // Border flood fill: from the seed, every pixel reachable through pixels
  // not of the border colour takes the brush colour. A seed of the border
  // colour, or outside the image, changes nothing. No recursion.
  void FloodFill(int32_t x, int32_t y, Color border);

 private:
  MonoImage& image_;
  int32_t penWidth_ = 1;
  Color penColor_ = Color::Black;
  Color brushColor_ = Color::White;
  int32_t curX_ = 0, curY_ = 0;
};

}  // namespace tarvex
