// The renderer: draws a wheel definition into a square one-bit image.
#pragma once

#include <cstdint>

#include "render/MonoImage.h"
#include "wheel/WheelDef.h"

namespace tarvex {

struct TPolarPoint {
  int32_t Radius = 0;  // pixels from the centre (input)
  double Angle = 0;    // degrees, counter-clockwise from three o'clock (input)
  int32_t X = 0;       // image column (output)
  int32_t Y = 0;       // image row (output)
};

class TDrawWheel {
 public:
  explicit TDrawWheel(const WheelDef& def) : def_(def) {}

  // Draws the wheel into Bitmap (already sized; square, width W) with lines
  // PenWidth pixels wide. Overwrites every pixel; a 0-wide image draws
  // nothing. Expects a definition that passed the entry rules.
  void Draw(MonoImage& Bitmap, int32_t PenWidth);

  // Degrees to radians: Angle / 360 * 2 * pi at extended precision, rounded
  // to double.
  static double DegToRad(double Angle);

  // X = CenterX + round(cos(a) * Radius), Y = CenterY - round(sin(a) * Radius),
  // ties to even.
  void PolarToXY(TPolarPoint& P) const;

  // The cell angles of a track of n cells (n >= 1), in degrees: the step
  // 360 / n rounded once to single precision, and edge j (the start edge of
  // cell j + 1, the end edge of cell j) j * step formed exactly, then
  // rounded to single precision.
  static float CellStep(int32_t n);
  static float CellEdge(int32_t j, float step);

  // Set at the start of every Draw [pixels].
  int32_t OuterRad = 0;
  int32_t HoleRad = 0;
  int32_t CenterX = 0;
  int32_t CenterY = 0;
  int32_t TrackWidth = 0;
  Color InkColor = Color::Black;
  Color PaperColor = Color::White;

 private:
  const WheelDef& def_;
};

}  // namespace tarvex
