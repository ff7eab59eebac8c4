/*
 * Draws by testing each pixel of the image against an exact 64-bit integer inequality, so shapes
 * are clipped to the image without further checks. The flood fill instead searches outward from
 * its start pixel, and the stretch gathers a block of source pixels for each target pixel. The
 * functions share no state.
 */
#include "render/CanvasReference.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <utility>
#include <vector>

namespace tarvex::reference {
namespace {
int64_t Pen(int32_t w) { return w < 1 ? 1 : w; }
}  // namespace

// Right and bottom edges are exclusive and the corners are not put in order, so x0 >= x1 or y0 >=
// y1 paints nothing.
void FillRect(MonoImage& img, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Color brush) {
  for (int32_t y = 0; y < img.Height(); ++y)
    for (int32_t x = 0; x < img.Width(); ++x)
      if (x >= x0 && x < x1 && y >= y0 && y < y1) img.SetPixel(x, y, brush);
}

void Ellipse(MonoImage& img, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t penWidth,
             Color pen, Color brush) {
  // In doubled units: centre (x0 + x1, y0 + y1), radius 2R, half pen w.
  const int64_t cx2 = int64_t{x0} + x1, cy2 = int64_t{y0} + y1;
  // The shorter side sets the radius, so a box that is not square gets a circle about its centre.
  const int64_t r2 = std::min(std::llabs(int64_t{x1} - x0), std::llabs(int64_t{y1} - y0));
  const int64_t w = Pen(penWidth);
  for (int32_t y = 0; y < img.Height(); ++y)
    for (int32_t x = 0; x < img.Width(); ++x) {
      const int64_t dx = 2 * int64_t{x} - cx2, dy = 2 * int64_t{y} - cy2;
      const int64_t d2 = dx * dx + dy * dy;  // (2d)^2
      // Without the sign test, a pen wider than the circle would square a negative number and gain
      // a brush-coloured core. With box 0..10 and pen 2, the centre row has brush at x = 2..8 and
      // pen at -1..1 and 9..11.
      const bool inside = r2 - w > 0 && d2 < (r2 - w) * (r2 - w);        // d < R - w/2
      const bool outline = !inside && d2 <= (r2 + w) * (r2 + w);         // |d - R| <= w/2
      if (inside) img.SetPixel(x, y, brush);
      else if (outline) img.SetPixel(x, y, pen);
    }
}

void Line(MonoImage& img, int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t penWidth,
          Color pen) {
  const int64_t w = Pen(penWidth);
  int64_t x0 = ax, y0 = ay, x1 = bx, y1 = by;
  // Ties, single points included, count as steep, so the other branch has dx > 0.
  const bool steep = std::llabs(y1 - y0) >= std::llabs(x1 - x0);
  if (steep ? y0 > y1 : x0 > x1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const int64_t dx = x1 - x0, dy = y1 - y0;
  for (int32_t y = 0; y < img.Height(); ++y)
    for (int32_t x = 0; x < img.Width(); ++x) {
      bool on;
      if (steep) {  // -w/2 <= x - x(y) < w/2, times 2 dy (> 0; a point has dy = 0)
        const int64_t t = 2 * (x - x0) * (dy ? dy : 1) - 2 * (y - y0) * dx;
        const int64_t m = w * (dy ? dy : 1);
        // Both end rows are drawn. The half-open width puts an even pen's extra pixel on the left:
        // width 2 covers offsets -1 and 0, width 3 covers -1 to 1.
        on = y >= y0 && y <= y1 && -m <= t && t < m;
      } else {      // -w/2 <= y - y(x) < w/2, times 2 dx (> 0)
        const int64_t t = 2 * (y - y0) * dx - 2 * (x - x0) * dy;
        on = x >= x0 && x <= x1 && -w * dx <= t && t < w * dx;
      }
      if (on) img.SetPixel(x, y, pen);
    }
}

void FloodFill(MonoImage& img, int32_t x, int32_t y, Color border, Color brush) {
  if (x < 0 || y < 0 || x >= img.Width() || y >= img.Height()) return;
  if (img.Pixel(x, y) == border) return;
  std::vector<uint8_t> seen(static_cast<size_t>(img.Width()) * img.Height());
  std::deque<std::pair<int32_t, int32_t>> todo{{x, y}};
  seen[static_cast<size_t>(y) * img.Width() + x] = 1;
  std::vector<std::pair<int32_t, int32_t>> region;
  while (!todo.empty()) {
    auto [px, py] = todo.front();
    todo.pop_front();
    region.push_back({px, py});
    const int32_t nb[4][2] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
    for (auto& n : nb) {
      if (n[0] < 0 || n[1] < 0 || n[0] >= img.Width() || n[1] >= img.Height()) continue;
      uint8_t& s = seen[static_cast<size_t>(n[1]) * img.Width() + n[0]];
      if (s || img.Pixel(n[0], n[1]) == border) continue;
      // Marked when queued, so no pixel enters the queue twice.
      s = 1;
      todo.push_back({n[0], n[1]});
    }
  }
  for (auto [px, py] : region) img.SetPixel(px, py, brush);
}

void StretchBlackWins(const MonoImage& src, MonoImage& dst) {
  const int64_t sw = src.Width(), sh = src.Height(), tw = dst.Width(), th = dst.Height();
  if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0) return;
  auto range = [](int64_t t, int64_t s, int64_t n) {
    const int64_t a = t * s / n;
    // Shrinking 10 to 4 reads 0-1, 2-4, 5-6 and 7-9. When enlarging, the second formula could give
    // an empty range, which would come out white.
    return std::pair<int64_t, int64_t>{a, n >= s ? a + 1 : (t + 1) * s / n};
  };
  for (int64_t ty = 0; ty < th; ++ty)
    for (int64_t tx = 0; tx < tw; ++tx) {
      auto [y0, y1] = range(ty, sh, th);
      auto [x0, x1] = range(tx, sw, tw);
      bool black = false;
      for (int64_t y = y0; y < y1; ++y)
        for (int64_t x = x0; x < x1; ++x)
          black = black || src.Pixel(static_cast<int32_t>(x), static_cast<int32_t>(y)) == Color::Black;
      dst.SetPixel(static_cast<int32_t>(tx), static_cast<int32_t>(ty), black ? Color::Black : Color::White);
    }
}

}  // namespace tarvex::reference
