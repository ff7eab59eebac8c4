// Slow, per-pixel versions of the drawing operations and of the black-wins
// stretch, written straight from the rules in Canvas.h and Reduce.h. They
// exist to check the span-based versions against (tests compare the two on
// seeded random input); nothing else should call them.
#pragma once

#include <cstdint>

#include "render/MonoImage.h"

namespace tarvex::reference {

void FillRect(MonoImage& img, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Color brush);
void Ellipse(MonoImage& img, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t penWidth,
             Color pen, Color brush);
void Line(MonoImage& img, int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t penWidth,
          Color pen);
void FloodFill(MonoImage& img, int32_t x, int32_t y, Color border, Color brush);
void StretchBlackWins(const MonoImage& src, MonoImage& dst);

}  // namespace tarvex::reference
