// The drawing surface against the per-pixel reference: any sequence of
// rectangles, circles (also a circle filled again inside its own outline),
// strokes (one by one or many at once) and flood fills, one by one or all at once, on an image of up to
// 64 x 48 pixels, with line work laid on at once or collected and laid on
// in rows. The pictures must agree pixel for pixel after every step that
// looks at them.
#include <cmath>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/FuzzCheck.h"
#include "render/Canvas.h"
#include "render/CanvasReference.h"
#include "render/MonoImage.h"

using namespace tarvex;

namespace {

constexpr int32_t kClampRange = int32_t{1} << 26;  // the canvas clamps to this

// A coordinate: mostly near the image, sometimes far outside it.
int32_t Coord(FuzzedDataProvider& fdp, int side) {
  if (fdp.ConsumeIntegralInRange(0, 15) != 0) return fdp.ConsumeIntegralInRange(-12, side + 12);
  return fdp.ConsumeIntegralInRange(-kClampRange, kClampRange);
}

int32_t PenWidth(FuzzedDataProvider& fdp) {
  if (fdp.ConsumeIntegralInRange(0, 15) != 0) return fdp.ConsumeIntegralInRange(-1, 20);
  return fdp.ConsumeIntegralInRange(-kClampRange, kClampRange);
}

Color AnyColor(FuzzedDataProvider& fdp) { return fdp.ConsumeBool() ? Color::Black : Color::White; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider fdp(data, size);
  const int w = fdp.ConsumeIntegralInRange(0, 64), h = fdp.ConsumeIntegralInRange(0, 48);
  const Canvas::Batching batching = fdp.ConsumeBool() ? Canvas::Batching::Always
                                                       : Canvas::Batching::Never;
  MonoImage fast, slow;
  if (!fast.Resize(w, h) || !slow.Resize(w, h)) return 0;
  const Color paper = AnyColor(fdp);
  fast.Fill(paper);
  slow.Fill(paper);
  int step = 0;
  {
    Canvas cv(fast, batching);
    auto compare = [&] {
      cv.Flush();
      int x = 0, y = 0;
      FUZZ_CHECK(!fuzz::FirstDifference(fast, slow, x, y), "%dx%d, after step %d: (%d, %d) differs",
                 w, h, step, x, y);
    };
    while (fdp.remaining_bytes() > 0 && step < 12) {
      ++step;
      const int kind = fdp.ConsumeIntegralInRange(0, 7);
      const int32_t pen = PenWidth(fdp);
      const Color penColor = AnyColor(fdp), brush = AnyColor(fdp);
      cv.SetPen(pen, penColor);
      cv.SetBrush(brush);
      const int32_t a = Coord(fdp, w), b = Coord(fdp, h), c = Coord(fdp, w), d = Coord(fdp, h);
      switch (kind) {
        case 0:
          cv.FillRect(a, b, c, d);
          reference::FillRect(slow, a, b, c, d, brush);
          break;
        case 1:
          cv.Ellipse(a, b, c, d);
          reference::Ellipse(slow, a, b, c, d, pen, penColor, brush);
          break;
        case 2: {  // the outline drawn, strokes of the pen, then only the inside
          const Color second = AnyColor(fdp);
          cv.Ellipse(a, b, c, d);
          reference::Ellipse(slow, a, b, c, d, pen, penColor, brush);
          for (int k = fdp.ConsumeIntegralInRange(0, 3); k > 0; --k) {
            const int32_t sa = Coord(fdp, w), sb = Coord(fdp, h), sc = Coord(fdp, w), sd = Coord(fdp, h);
            cv.MoveTo(sa, sb);
            cv.LineTo(sc, sd);
            reference::Line(slow, sa, sb, sc, sd, pen, penColor);
          }
          cv.SetBrush(second);
          cv.EllipseInside(a, b, c, d);
          reference::Ellipse(slow, a, b, c, d, pen, penColor, second);
          break;
        }
        case 3:
          cv.MoveTo(a, b);
          cv.LineTo(c, d);
          reference::Line(slow, a, b, c, d, pen, penColor);
          break;
        case 4:
          cv.FloodFill(a, b, penColor);
          reference::FloodFill(slow, a, b, penColor, brush);
          break;
        case 5: {
          std::vector<Canvas::Point> seeds;
          const int count = fdp.ConsumeIntegralInRange(0, 8);
          for (int k = 0; k < count; ++k) seeds.push_back({Coord(fdp, w), Coord(fdp, h)});
          cv.FloodFillAll(seeds, penColor);
          for (const auto& s : seeds) reference::FloodFill(slow, s.x, s.y, penColor, brush);
          break;
        }
        case 7: {  // many strokes at once: mostly a fan around (a, b), closer than the pen
          std::vector<Canvas::Segment> segs;
          const int count = fdp.ConsumeIntegralInRange(0, 40);
          const int inner = fdp.ConsumeIntegralInRange(0, 30);
          const int outer = fdp.ConsumeIntegralInRange(0, 90);
          for (int k = 0; k < count; ++k) {
            if (fdp.ConsumeIntegralInRange(0, 7) == 0) {
              segs.push_back({Coord(fdp, w), Coord(fdp, h), Coord(fdp, w), Coord(fdp, h)});
              continue;
            }
            const double t = 6.283185307179586 * k / count;
            auto at = [&](int r, double f) { return static_cast<int32_t>(std::lround(r * f)); };
            segs.push_back({a + at(inner, std::cos(t)), b + at(inner, std::sin(t)),
                            a + at(outer, std::cos(t)), b + at(outer, std::sin(t))});
          }
          cv.StrokeAll(segs);
          for (const auto& s : segs) reference::Line(slow, s.ax, s.ay, s.bx, s.by, pen, penColor);
          break;
        }
        case 6: {  // a pixel as the canvas sees it before any flush
          const Color seen = cv.PixelAt(a, b);
          const bool inside = a >= 0 && b >= 0 && a < w && b < h;
          const Color want = inside ? slow.Pixel(a, b) : Color::White;
          FUZZ_CHECK(seen == want, "PixelAt(%d, %d) after step %d", a, b, step);
          break;
        }
      }
      if (fdp.ConsumeIntegralInRange(0, 7) == 0) compare();
    }
  }  // the canvas lays everything on when it goes
  int x = 0, y = 0;
  FUZZ_CHECK(!fuzz::FirstDifference(fast, slow, x, y), "%dx%d, at the end (%d steps): (%d, %d) differs",
             w, h, step, x, y);
  return 0;
}
