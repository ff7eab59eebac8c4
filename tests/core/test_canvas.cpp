// The span-based drawing surface against the per-pixel reference, and the
// rules of its rasterisation on small pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/core/CoreTest.h"
#include "render/Canvas.h"
#include "render/CanvasReference.h"
#include "render/MonoImage.h"

using tarvex::Color;
using tarvex::MonoImage;
using tarvex::Canvas;
namespace ref = tarvex::reference;

using tarvex::test::Picture;

namespace {

bool SameBits(const MonoImage& a, const MonoImage& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (size_t i = 0; i < a.ByteCount(); ++i)
    if (a.Bits()[i] != b.Bits()[i]) return false;
  return true;
}

MonoImage Blank(int w, int h) {
  MonoImage img;
  EXPECT_TRUE(img.Resize(w, h));
  return img;
}

// One drawing operation with its arguments, printable as code.
struct Op {
  enum Kind { Rect, Circle, Line, Flood } kind;
  int32_t a, b, c, d;
  int32_t pen;
  Color penColor, brush;
  std::string Code() const {
    std::ostringstream o;
    const char* names[] = {"Rect", "Circle", "Line", "Flood"};
    o << "{Op::" << names[kind] << ", " << a << ", " << b << ", " << c << ", " << d << ", " << pen
      << ", " << (penColor == Color::Black ? "B" : "W") << ", "
      << (brush == Color::Black ? "B" : "W") << "}";
    return o.str();
  }
};

void Apply(Canvas& cv, const Op& op) {
  cv.SetPen(op.pen, op.penColor);
  cv.SetBrush(op.brush);
  switch (op.kind) {
    case Op::Rect: cv.FillRect(op.a, op.b, op.c, op.d); break;
    case Op::Circle: cv.Ellipse(op.a, op.b, op.c, op.d); break;
    case Op::Line: cv.MoveTo(op.a, op.b); cv.LineTo(op.c, op.d); break;
    case Op::Flood: cv.FloodFill(op.a, op.b, op.penColor); break;
  }
}

void ApplyReference(MonoImage& img, const Op& op) {
  switch (op.kind) {
    case Op::Rect: ref::FillRect(img, op.a, op.b, op.c, op.d, op.brush); break;
    case Op::Circle: ref::Ellipse(img, op.a, op.b, op.c, op.d, op.pen, op.penColor, op.brush); break;
    case Op::Line: ref::Line(img, op.a, op.b, op.c, op.d, op.pen, op.penColor); break;
    case Op::Flood: ref::FloodFill(img, op.a, op.b, op.penColor, op.brush); break;
  }
}

Op RandomOp(std::mt19937& rng, int w, int h) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto colour = [&] { return pick(0, 1) ? Color::White : Color::Black; };
  Op op{};
  const int k = pick(0, 9);
  op.kind = k < 1 ? Op::Rect : k < 4 ? Op::Circle : k < 7 ? Op::Line : Op::Flood;
  const int m = std::max(w, h) + 8;
  op.a = pick(-m, m + w);
  op.b = pick(-m, m + h);
  op.c = pick(-m, m + w);
  op.d = pick(-m, m + h);
  if (op.kind == Op::Circle) {  // mostly squares, some the wrong way round
    const int r = pick(-m, m);
    op.c = op.a + 2 * r + (pick(0, 3) == 0 ? pick(-3, 3) : 0);
    op.d = op.b + 2 * r + (pick(0, 5) == 0 ? 1 : 0);
  }
  if (op.kind == Op::Flood) {
    op.a = pick(-1, w);
    op.b = pick(-1, h);
  }
  if (op.kind == Op::Rect && pick(0, 2) == 0) op = {Op::Rect, 0, 0, w, h, 1, Color::Black, colour()};
  op.pen = pick(0, 3) == 0 ? pick(-2, 20) : pick(1, 4);
  op.penColor = colour();
  op.brush = colour();
  return op;
}

// The regions of the seeds filled with ink, all at once or one seed after
// the other.
void FillSeeds(Canvas& cv, const std::vector<Canvas::Point>& seeds, Color ink, bool all) {
  if (all) {
    cv.FloodFillAll(seeds, ink);
  } else {
    for (const Canvas::Point& p : seeds) cv.FloodFill(p.x, p.y, ink);
  }
}

// Both images of the same size take the same random pixels.
void SameRandomPixels(MonoImage& a, MonoImage& b, std::mt19937& rng) {
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const Color c = rng() & 1 ? Color::White : Color::Black;
      a.SetPixel(x, y, c);
      b.SetPixel(x, y, c);
    }
}

}  // namespace

// Seeded random sequences of operations, each compared pixel for pixel with
// the reference after every step. Starting from unknown content as well as
// from a fresh image exercises the surface's bookkeeping of where the
// background colour may differ. A failure prints the sequence as code.
TEST(Canvas, MatchesPerPixelReferenceOnRandomSequences) {
  const int kCases = 400;
  for (int seed = 1; seed <= kCases; ++seed) {
    std::mt19937 rng(seed);
    const int big = seed % 10 == 0 ? 300 : 70;  // rows of several words now and then
    const int w = std::uniform_int_distribution<int>(0, big)(rng);
    const int h = std::uniform_int_distribution<int>(0, 70)(rng);
    MonoImage fast = Blank(w, h), slow = Blank(w, h);
    if (seed % 3 == 0) SameRandomPixels(fast, slow, rng);  // unknown content
    // Half the cases collect the line work and lay it on row by row.
    Canvas cv(fast, seed % 2 ? Canvas::Batching::Always : Canvas::Batching::Never);
    std::string trail;
    const int steps = seed % 4 == 0 ? 60 : 12;  // long runs crowd the per-row bookkeeping
    for (int step = 0; step < steps; ++step) {
      const Op op = RandomOp(rng, w, h);
      trail += "  " + op.Code() + ",\n";
      Apply(cv, op);
      if (step % 3 != 1) cv.Flush();  // now and then several operations at once
      ApplyReference(slow, op);
      if (step % 3 == 1) continue;
      ASSERT_TRUE(SameBits(fast, slow)) << "seed " << seed << " " << w << "x" << h << ":\n"
                                        << trail << "fast:\n" << Picture(fast) << "reference:\n"
                                        << Picture(slow);
    }
  }
}

// Every rule is geometric, so swapping the colours of every operation gives
// the exact inverse picture.
TEST(Canvas, SwappedColoursGiveTheInversePicture) {
  for (int seed = 1; seed <= 100; ++seed) {
    std::mt19937 rng(seed);
    const int w = 1 + seed % 67, h = 1 + (seed * 7) % 61;
    MonoImage normal = Blank(w, h), inverse = Blank(w, h);
    inverse.Fill(Color::Black);
    Canvas a(normal), b(inverse);
    for (int step = 0; step < 10; ++step) {
      Op op = RandomOp(rng, w, h);
      Apply(a, op);
      op.penColor = tarvex::Inverse(op.penColor);
      op.brush = tarvex::Inverse(op.brush);
      Apply(b, op);
    }
    a.Flush();
    b.Flush();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_NE(normal.Pixel(x, y), inverse.Pixel(x, y)) << "seed " << seed << " at " << x << "," << y;
  }
}

TEST(Canvas, CircleOutlineFollowsTheDistanceRule) {
  // Centre (5, 5), radius 4, pen 1: outline where |d - 4| <= 1/2; the white
  // brush inside leaves the ring alone on white paper.
  const char* ring =
      "...........\n"
      "...#####...\n"
      "..##...##..\n"
      ".##.....##.\n"
      ".#.......#.\n"
      ".#.......#.\n"
      ".#.......#.\n"
      ".##.....##.\n"
      "..##...##..\n"
      "...#####...\n"
      "...........\n";
  for (bool wrongWayRound : {false, true}) {
    MonoImage img = Blank(11, 11);
    Canvas cv(img);
    cv.SetPen(1, Color::Black);
    cv.SetBrush(Color::White);
    if (wrongWayRound) cv.Ellipse(9, 9, 1, 1); else cv.Ellipse(1, 1, 9, 9);
    cv.Flush();
    EXPECT_EQ(Picture(img), ring) << "wrong way round: " << wrongWayRound;
  }
}

TEST(Canvas, StrokeWithinRingOnlyWhereEveryPixelIs) {
  // Radial strokes between two circles, with their ends rounded to pixels
  // as a wheel's edges are, and strokes that reach past either circle: where
  // StrokeWithinRing says so, every pixel of the stroke is one the outer
  // circle's Ellipse inks (outline or inside) and not one of the inner
  // circle's inside.
  std::mt19937 rng(11);
  constexpr int kSide = 96, kC = 48;
  int within = 0, outside = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const int pen = 1 + static_cast<int>(rng() % 5);
    const int rIn = 4 + static_cast<int>(rng() % 24), rOut = rIn + 1 + static_cast<int>(rng() % 16);
    const double angle = (rng() % 100000) * (2 * M_PI / 100000);
    // Now and then the ends pushed a pixel or two outwards or inwards.
    const int pushIn = trial % 3 == 0 ? static_cast<int>(rng() % 5) - 2 : 0;
    const int pushOut = trial % 3 == 1 ? static_cast<int>(rng() % 5) - 2 : 0;
    const Canvas::Segment seg{kC + static_cast<int>(std::lround((rIn + pushIn) * std::cos(angle))),
                              kC - static_cast<int>(std::lround((rIn + pushIn) * std::sin(angle))),
                              kC + static_cast<int>(std::lround((rOut + pushOut) * std::cos(angle))),
                              kC - static_cast<int>(std::lround((rOut + pushOut) * std::sin(angle)))};
    const bool ok = Canvas::StrokeWithinRing(seg, pen, kC, kC, rIn, rOut);
    (ok ? within : outside)++;
    if (!ok) continue;
    MonoImage stroke = Blank(kSide, kSide), disc = Blank(kSide, kSide), hole = Blank(kSide, kSide);
    {
      Canvas cv(stroke);
      cv.SetPen(pen, Color::Black);
      cv.MoveTo(seg.ax, seg.ay);
      cv.LineTo(seg.bx, seg.by);
    }
    {
      Canvas cv(disc);
      cv.SetPen(pen, Color::Black);
      cv.SetBrush(Color::Black);
      cv.Ellipse(kC - rOut, kC - rOut, kC + rOut, kC + rOut);
    }
    {
      Canvas cv(hole);
      cv.SetPen(pen, Color::White);
      cv.SetBrush(Color::Black);
      cv.Ellipse(kC - rIn, kC - rIn, kC + rIn, kC + rIn);
    }
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        if (stroke.Pixel(x, y) != Color::Black) continue;
        ASSERT_TRUE(disc.Pixel(x, y) == Color::Black && hole.Pixel(x, y) == Color::White)
              << "pixel " << x << "," << y << " of the stroke " << seg.ax << "," << seg.ay
              << " - " << seg.bx << "," << seg.by << ", pen " << pen << ", radii " << rIn
              << " and " << rOut;
      }
  }
  // Both answers are given often: the test says something either way.
  EXPECT_GT(within, 100);
  EXPECT_GT(outside, 50);
  // A stroke through the centre is never within a ring.
  EXPECT_FALSE(Canvas::StrokeWithinRing({kC - 30, kC, kC + 30, kC}, 3, kC, kC, 10, 40));
}

// Strokes that reach the image's edges, or stop a pixel or two short of
// them, against the reference: the rows of a stroke within the image are
// drawn without clipping, those that reach past an edge clipped. Widths
// around a whole number of bytes and of row words, pens up to most of the
// image's width, strokes steep and shallow, drawn at once and collected,
// of either colour.
TEST(Canvas, StrokesAtTheEdgesMatchTheReference) {
  for (const int w : {29, 32, 61, 64, 67}) {
    const int h = 23;
    // Each stroke on an image of its own, where no other ink hides it.
    auto stroke = [&](int ax, int ay, int bx, int by, int pen, Color ink) {
      MonoImage fast = Blank(w, h), slow = Blank(w, h);
      fast.Fill(Inverse(ink));
      slow.Fill(Inverse(ink));
      {
        Canvas cv(fast, w == 61 ? Canvas::Batching::Always : Canvas::Batching::Never);
        cv.SetPen(pen, ink);
        cv.MoveTo(ax, ay);
        cv.LineTo(bx, by);
      }
      ref::Line(slow, ax, ay, bx, by, pen, ink);
      EXPECT_TRUE(SameBits(fast, slow))
          << w << " x " << h << ", pen " << pen << ": " << ax << "," << ay << " - " << bx << ","
          << by << "\nfast:\n" << Picture(fast) << "reference:\n" << Picture(slow);
    };
    for (const int pen : {1, 2, 3, 4, 5, 6, 30, 45})
      for (int d = -1; d <= 3; ++d)
        for (const Color ink : {Color::Black, Color::White}) {
          stroke(d, 1, d + 2, h - 2, pen, ink);                  // steep, at the left edge
          stroke(w - 1 - d, 2, w - 3 - d, h - 1, pen, ink);      // at the right edge
          stroke(w - pen / 2 + d, 2, w - pen / 2 + d - 1, h - 2, pen, ink);  // its side there
          stroke(w / 2, d, w / 2 - 3, h - 1 - d, pen, ink);      // from the top row to the bottom
          stroke(1, d, w - 2, d + 3, pen, ink);                  // shallow, at the top
          stroke(d, 5, w / 2, 9, pen, ink);                      // at the left edge
          stroke(w / 2, 9, w - 1 - d, 6, pen, ink);              // at the right edge
          stroke(d, h - 1 - d, w - 1 - d, h - 4 - d, pen, ink);  // at the bottom and the sides
        }
  }
}

TEST(Canvas, ThickStrokeCoversPenWidthPixelsAcross) {
  // Shallow: in every column from x = 1 to 9 the three pixels around the
  // segment's row; the ends are square.
  MonoImage img = Blank(11, 6);
  Canvas cv(img);
  cv.SetPen(3, Color::Black);
  cv.MoveTo(1, 1);
  cv.LineTo(9, 4);
  cv.Flush();
  EXPECT_EQ(Picture(img),
            ".##........\n"
            ".#####.....\n"
            ".#######...\n"
            "...#######.\n"
            "......####.\n"
            "........##.\n");
}

// A closed pen-1 outline must keep a four-neighbour fill in, also where the
// stroke runs diagonally.
TEST(Canvas, OnePixelStrokesBlockFourNeighbourLeaks) {
  MonoImage img = Blank(40, 40);
  Canvas cv(img);
  cv.SetPen(1, Color::Black);
  const int pts[][2] = {{3, 20}, {20, 2}, {37, 17}, {25, 37}, {3, 20}};  // slanted quadrilateral
  cv.MoveTo(pts[0][0], pts[0][1]);
  for (int i = 1; i < 5; ++i) cv.LineTo(pts[i][0], pts[i][1]);
  cv.SetBrush(Color::Black);
  cv.FloodFill(20, 20, Color::Black);
  for (int x = 0; x < 40; ++x) {  // the corners of the image stay white
    EXPECT_EQ(img.Pixel(x, 0), Color::White);
    EXPECT_EQ(img.Pixel(x, 39), Color::White);
  }
  EXPECT_EQ(img.Pixel(20, 20), Color::Black);
}

TEST(Canvas, FloodFillEdgeCases) {
  MonoImage img = Blank(20, 3);
  Canvas cv(img);
  cv.SetBrush(Color::Black);
  cv.FloodFill(25, 1, Color::Black);  // outside: nothing
  cv.FloodFill(-1, 1, Color::Black);
  EXPECT_EQ(Picture(img), "....................\n....................\n....................\n");
  cv.SetPen(1, Color::Black);
  cv.MoveTo(10, 0);
  cv.LineTo(10, 2);
  cv.FloodFill(10, 1, Color::Black);  // seed of the border colour: nothing
  cv.FloodFill(3, 1, Color::Black);   // fills the left part only
  cv.Flush();
  EXPECT_EQ(Picture(img),
            "###########.........\n"
            "###########.........\n"
            "###########.........\n");
}

// A region of a few million pixels in long thin columns: the explicit stack
// copes where recursion would not.
TEST(Canvas, FloodFillCopesWithALargeMaze) {
  const int n = 1200;
  MonoImage img = Blank(n, n);
  Canvas cv(img);
  cv.SetPen(1, Color::Black);
  for (int x = 2; x < n; x += 2) {  // walls open alternately at the top and the bottom
    const int gapTop = (x / 2) % 2 == 0;
    cv.MoveTo(x, gapTop ? 1 : 0);
    cv.LineTo(x, gapTop ? n - 1 : n - 2);
  }
  cv.SetBrush(Color::Black);
  cv.FloodFill(0, 0, Color::Black);
  for (int y = 0; y < n; y += 97)
    for (int x = 0; x < n; x += 89) ASSERT_EQ(img.Pixel(x, y), Color::Black) << x << "," << y;
}

// Many seeds at once (shared among threads on a batching canvas) fill what
// the same seeds fill one after the other: regions whose bytes touch, two
// seeds in one region, a seed on the border, one outside; in both colours.
TEST(Canvas, FloodFillAllMatchesFillsOneByOne) {
  auto at = [](int a, int r) {
    const double t = a * 3.14159265358979 / 180;
    return Canvas::Point{145 + static_cast<int>(r * std::cos(t)), 135 + static_cast<int>(r * std::sin(t))};
  };
  std::vector<Canvas::Point> seeds{{145, 135}, {145, 135}, {145, 10}, {-3, 4}};
  for (int a = 6; a < 360; a += 13) {  // one per cell between the spokes, some twice
    seeds.push_back(at(a, 92));
    if (a % 3 == 0) seeds.push_back(at(a, 100));
  }
  for (const Color ink : {Color::Black, Color::White}) {
    auto run = [&](Canvas::Batching batching, bool all) {
      MonoImage img = Blank(301, 263);
      Canvas cv(img, batching);
      cv.SetBrush(tarvex::Inverse(ink));
      cv.FillRect(0, 0, 301, 263);
      cv.SetPen(1, ink);
      cv.Ellipse(20, 10, 270, 260);
      cv.Ellipse(90, 80, 200, 190);
      for (int a = 0; a < 360; a += 13) {  // spokes 1 pixel wide
        const Canvas::Point p = at(a, 60), q = at(a, 124);
        cv.MoveTo(p.x, p.y);
        cv.LineTo(q.x, q.y);
      }
      cv.SetBrush(ink);
      FillSeeds(cv, seeds, ink, all);
      cv.Flush();
      return Picture(img);
    };
    const std::string one = run(Canvas::Batching::Never, false);
    EXPECT_EQ(run(Canvas::Batching::Always, true), one);
    EXPECT_EQ(run(Canvas::Batching::Never, true), one);  // by rows, as bits
    EXPECT_NE(one.find(ink == Color::Black ? '.' : '#'), std::string::npos);  // not all filled
  }
}

// On an image that fits the caches the fills of FloodFillAll spread along
// whole rows, sweeping down and up: a region that turns back and forth
// needs a sweep for every turn, and beyond a few the fills go span by span
// from where the sweeps got to. A maze of `walls` walls (open alternately
// at the bottom and the top, so its one region winds through every column),
// seeds in it and on a wall, in both colours: the same pixels as the fills
// one by one.
TEST(Canvas, FloodFillAllOnWindingRegions) {
  const int w = 203, h = 97;
  for (const int walls : {0, 1, 2, 5, 100}) {
    for (const Color ink : {Color::Black, Color::White}) {
      auto run = [&](bool all) {
        MonoImage img = Blank(w, h);
        Canvas cv(img, Canvas::Batching::Never);
        cv.SetBrush(tarvex::Inverse(ink));
        cv.FillRect(0, 0, w, h);
        cv.SetPen(1, ink);
        for (int k = 1; k <= walls; ++k) {
          const int x = k * (w - 1) / (walls + 1);
          cv.MoveTo(x, k % 2 ? 0 : 2);
          cv.LineTo(x, k % 2 ? h - 3 : h - 1);
        }
        cv.SetBrush(ink);
        const std::vector<Canvas::Point> seeds{{w - 1, h / 2}, {(w - 1) / (walls + 1), 40}, {5, 5}};
        FillSeeds(cv, seeds, ink, all);
        // What the fills left open is painted over: the surface's marks of
        // what may differ from the paper must hold too.
        cv.SetBrush(tarvex::Inverse(ink));
        cv.FillRect(0, 0, w, h / 3);
        cv.Flush();
        return Picture(img);
      };
      EXPECT_EQ(run(true), run(false)) << walls << " walls";
    }
  }
}

// The fills by rows follow runs across the ends of their 64-pixel words
// both ways and regions that turn in every direction: ink scattered at
// random over nearly half the pixels (its open regions branch and wind),
// on widths at, below and past a multiple of 64 (the last word of a row
// part padding), seeds on every eleventh pixel, in both colours: the same
// pixels as the fills one by one.
TEST(Canvas, FloodFillAllOnScatteredInk) {
  for (const int w : {64, 127, 130, 257}) {
    for (const Color ink : {Color::Black, Color::White}) {
      const int h = 61;
      auto run = [&](bool all) {
        MonoImage img = Blank(w, h);
        Canvas cv(img, Canvas::Batching::Never);
        cv.SetBrush(tarvex::Inverse(ink));
        cv.FillRect(0, 0, w, h);
        cv.SetBrush(ink);
        std::mt19937 random(7);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            if (random() % 100 < 42) cv.FillRect(x, y, x + 1, y + 1);
        std::vector<Canvas::Point> seeds;
        for (int i = 0; i < w * h; i += 11) seeds.push_back({i % w, i / w});
        FillSeeds(cv, seeds, ink, all);
        cv.Flush();
        return Picture(img);
      };
      const std::string one = run(false);
      EXPECT_EQ(run(true), one) << w << " wide";
      EXPECT_NE(one.find(ink == Color::Black ? '.' : '#'), std::string::npos);  // not all filled
    }
  }
}

// A fill kept to a band of rows, then fills from the runs it left beyond
// them, ends as one fill: on the maze, whose one region winds through every
// row, from seeds in the band, above it, below it and outside the image.
TEST(Canvas, RowLimitedFillsAndTheirSpillsEndAsOneFill) {
  for (const Color ink : {Color::Black, Color::White}) {
    auto run = [&](bool limited) {
      const int n = 97;
      MonoImage img = Blank(n, n);
      Canvas cv(img, Canvas::Batching::Always);
      cv.SetBrush(tarvex::Inverse(ink));
      cv.FillRect(0, 0, n, n);
      cv.SetPen(1, ink);
      for (int x = 2; x < n; x += 3) {
        const int gapTop = (x / 3) % 2 == 0;
        cv.MoveTo(x, gapTop ? 1 : 0);
        cv.LineTo(x, gapTop ? n - 1 : n - 2);
      }
      cv.Ellipse(40, 40, 60, 60);  // a second region inside the maze's walls
      cv.SetBrush(ink);
      const std::vector<Canvas::Point> seeds{{0, 50}, {50, 50}, {-1, 3}, {1, 90}};
      if (limited) {
        EXPECT_TRUE(cv.BeginFills(ink));
        Canvas::FillStack stack;
        std::vector<Canvas::Point> spill;
        for (const Canvas::Point& p : seeds) cv.FloodFillRows(p.x, p.y, ink, 40, 60, stack, spill);
        EXPECT_FALSE(spill.empty());
        for (const Canvas::Point& p : spill) cv.FloodFill(p.x, p.y, ink);
      } else {
        for (const Canvas::Point& p : seeds) cv.FloodFill(p.x, p.y, ink);
      }
      cv.Flush();
      return Picture(img);
    };
    EXPECT_EQ(run(true), run(false));
  }
}

// Narrow channels between strokes, followed row after row: slopes both
// ways, channels that fork, narrow to nothing and widen, open into a wide
// area or a side arm that goes back, near the image's sides and at its
// ends, filled in both colours as the reference fills.
TEST(Canvas, NarrowChannelsFillAsThePerPixelReference) {
  struct L {
    int ax, ay, bx, by, pen;
  };
  struct Scene {
    std::vector<L> lines;
    std::vector<Canvas::Point> seeds;
  };
  const std::vector<Scene> scenes = {
      {{{10, 0, 60, 159, 3}, {15, 0, 66, 159, 3},      // 2 to 3 pixels, slanting right
        {120, 0, 70, 159, 3}, {126, 0, 74, 159, 3},    // slanting left, narrowing
        {140, 5, 150, 150, 1}, {144, 5, 160, 150, 1}, {146, 80, 152, 150, 1},  // widening, forked
        {200, 0, 219, 100, 3}, {205, 0, 219, 90, 3},   // against the right side
        {0, 20, 8, 159, 2}},                           // against the left side
       {{38, 80}, {97, 80}, {148, 60}, {211, 20}, {2, 100}}},
          // A channel that opens into a wide slot, and one with an arm that
      // branches off backwards (up) from its side.
      {{{99, 0, 99, 60, 1}, {106, 0, 106, 60, 1},  // into a slot one row high
        {60, 60, 99, 60, 1}, {106, 60, 160, 60, 1}, {60, 62, 160, 62, 1},
        {60, 60, 60, 62, 1}, {160, 60, 160, 62, 1},
        {39, 0, 39, 120, 1}, {46, 0, 46, 90, 1}, {52, 0, 52, 120, 1}, {39, 120, 52, 120, 1}},
       {{102, 5}, {42, 3}}},
  };
  const int w = 220, h = 160;
  for (const Scene& scene : scenes)
    for (const Color ink : {Color::Black, Color::White}) {
      MonoImage img = Blank(w, h), want = Blank(w, h);
      Canvas cv(img, Canvas::Batching::Never);
      cv.SetBrush(tarvex::Inverse(ink));
      cv.FillRect(0, 0, w, h);
      ref::FillRect(want, 0, 0, w, h, tarvex::Inverse(ink));
      for (const L& l : scene.lines) {
        cv.SetPen(l.pen, ink);
        cv.MoveTo(l.ax, l.ay);
        cv.LineTo(l.bx, l.by);
        ref::Line(want, l.ax, l.ay, l.bx, l.by, l.pen, ink);
      }
      cv.SetBrush(ink);
      for (const Canvas::Point& p : scene.seeds) {
        cv.FloodFill(p.x, p.y, ink);
        ref::FloodFill(want, p.x, p.y, ink, ink);
      }
      cv.Flush();
      EXPECT_EQ(Picture(img), Picture(want));
    }
}

// The block reads of the narrow-cell mend against PixelAt, on random
// pictures of widths around a word's, at every pixel and past the edges.
TEST(Canvas, BlockReadsMatchThePixels) {
  std::mt19937 rng(7);
  for (const int w : {1, 5, 63, 64, 65, 130}) {
    MonoImage img = Blank(w, 9);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < w; ++x) img.SetPixel(x, y, rng() % 3 ? Color::Black : Color::White);
    Canvas cv(img);
    for (const Color c : {Color::Black, Color::White}) {
      std::vector<uint64_t> rows(static_cast<size_t>(11 * cv.BlockWords()));
      cv.BlocksNotOf(-1, 10, c, rows.data());
      for (int y = -1; y < 10; ++y)
        for (int x = -1; x <= w; ++x) {
          unsigned want = 0;
          for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i)
              if (cv.PixelAt(x + i, y + j) != c) want |= 1u << (3 * (j + 1) + (1 - i));
          ASSERT_EQ(cv.Block3Not(x, y, c), want) << w << " " << x << "," << y;
          if (x < 0 || x >= 64 * cv.BlockWords()) continue;
          const uint64_t word = rows[static_cast<size_t>((y + 1) * cv.BlockWords() + x / 64)];
          ASSERT_EQ((word >> (63 - x % 64)) & 1, want != 0 ? 1u : 0u) << w << " " << x << "," << y;
        }
      // The rows as words from any column, pixels outside the image as 0
      // bits; several rows at once, upwards and downwards.
      for (int x0 = -70; x0 <= w + 2; ++x0) {
        std::vector<uint64_t> down(11), up(11);
        cv.NotOfWords(-1, 1, 11, x0, c, down.data());
        cv.NotOfWords(9, -1, 11, x0, c, up.data());
        for (int y = -1; y < 10; ++y) {
          uint64_t want = 0;
          for (int i = 0; i < 64; ++i) {
            const int x = x0 + i;
            if (x >= 0 && x < w && y >= 0 && y < 9 && cv.PixelAt(x, y) != c) want |= uint64_t{1} << (63 - i);
          }
          ASSERT_EQ(cv.NotOfWord(y, x0, c), want) << w << " " << x0 << "," << y;
          ASSERT_EQ(down[static_cast<size_t>(y + 1)], want) << w << " " << x0 << "," << y;
          ASSERT_EQ(up[static_cast<size_t>(9 - y)], want) << w << " " << x0 << "," << y;
        }
      }
    }
  }
}

// FillRun of an open region's runs, one by one, leaves the image as
// FloodFill of the region does, on both colours.
TEST(Canvas, FillRunsOfARegionAsItsFloodFill) {
  for (const Color ink : {Color::Black, Color::White}) {
    const Color paper = tarvex::Inverse(ink);
    // A pocket of three runs (rows 2 .. 4) in a frame of ink, across bytes.
    auto picture = [&] {
      MonoImage img = Blank(40, 7);
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 40; ++x) img.SetPixel(x, y, ink);
      for (int x = 5; x < 19; ++x) img.SetPixel(x, 2, paper);
      img.SetPixel(12, 3, paper);
      for (int x = 10; x < 30; ++x) img.SetPixel(x, 4, paper);
      img.SetPixel(35, 3, paper);  // another region, left alone
      return img;
    };
    MonoImage a = picture(), b = picture();
    {
      Canvas cv(a);
      cv.SetBrush(ink);
      cv.FloodFill(12, 3, ink);
    }
    {
      Canvas cv(b);
      cv.SetBrush(ink);
      cv.FillRun(2, 5, 19, ink);
      cv.FillRun(3, 12, 13, ink);
      cv.FillRun(4, 10, 30, ink);
    }
    EXPECT_TRUE(SameBits(a, b));
    EXPECT_EQ(b.Pixel(35, 3), paper);
    EXPECT_EQ(b.Pixel(12, 3), ink);
  }
}

// Drawing a circle's inside again after ink strokes matches drawing the
// whole circle again: right after its outline only the blocks the strokes
// drew in are painted again, and whatever else was drawn in between (ink
// of the pen's colour still) sends it back to painting the whole inside.
TEST(Canvas, EllipseInsideRepeatsTheCircleOverItsOutline) {
  enum class Between { Strokes, StrokesAndRect, StrokesAndMany, OtherPen };
  struct Case {
    int w, h;
    Canvas::Batching batching;
    Between between;
  };
  for (const Case& c : {Case{61, 57, Canvas::Batching::Never, Between::Strokes},
                        Case{300, 120, Canvas::Batching::Never, Between::Strokes},
                        Case{300, 120, Canvas::Batching::Always, Between::Strokes},
                        Case{300, 120, Canvas::Batching::Never, Between::StrokesAndRect},
                        Case{300, 120, Canvas::Batching::Always, Between::StrokesAndMany},
                        Case{300, 120, Canvas::Batching::Never, Between::OtherPen}}) {
    auto run = [&](bool inside) {
      MonoImage img = Blank(c.w, c.h);
      Canvas cv(img, c.batching);
      cv.SetPen(3, Color::Black);
      cv.SetBrush(Color::White);
      const int32_t x0 = 5, y0 = 4, x1 = c.w - 5, y1 = c.h - 2;
      cv.Ellipse(x0, y0, x1, y1);
      const int32_t cx = c.w / 2, cy = c.h / 2;
      cv.MoveTo(cx, 2);
      cv.LineTo(cx + 1, cy + 10);  // into the inside and across the outline
      cv.MoveTo(2, cy);
      cv.LineTo(c.w / 3, cy + 1);
      cv.MoveTo(c.w - 3, cy - 5);
      cv.LineTo(c.w - 12, cy + 3);  // just inside, on the far side
      switch (c.between) {
        case Between::Strokes:
          break;
        case Between::StrokesAndRect:  // inside, where no stroke drew
          cv.SetBrush(Color::Black);
          cv.FillRect(cx - 50, cy - 20, cx - 30, cy - 15);
          cv.SetBrush(Color::White);
          break;
        case Between::StrokesAndMany:
          cv.StrokeAll({{cx - 30, cy + 20, cx + 30, cy - 20}});
          break;
        case Between::OtherPen:
          cv.SetPen(5, Color::Black);
          cv.MoveTo(cx - 40, cy);
          cv.LineTo(cx - 35, cy + 20);
          cv.SetPen(3, Color::Black);
          break;
      }
      if (inside) cv.EllipseInside(x0, y0, x1, y1); else cv.Ellipse(x0, y0, x1, y1);
      cv.Flush();
      return Picture(img);
    };
    EXPECT_EQ(run(true), run(false)) << c.w << " x " << c.h << ", case " << static_cast<int>(c.between);
  }
}

// Circles around one centre drawn from the outside in, as a wheel draws
// them, leave painting an inside that the circle before already painted;
// against the reference after every step. Between the circles: nothing,
// strokes into the inside, a rectangle or a fill; and circles that must
// paint after all: a wider one, one a pixel or half a pixel off centre,
// another brush, a thinner pen (its inside reaches further out), an
// EllipseInside of the circle just drawn.
TEST(Canvas, NestedCirclesMatchTheReference) {
  for (int seed = 1; seed <= 240; ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int w = pick(20, 150), h = pick(20, 90);
    MonoImage fast = Blank(w, h), slow = Blank(w, h);
    const Color paper = seed % 2 ? Color::White : Color::Black;
    if (seed % 3 == 0) SameRandomPixels(fast, slow, rng);  // unknown content
    Canvas cv(fast, seed % 4 == 1 ? Canvas::Batching::Always : Canvas::Batching::Never);
    const int cx = pick(-10, w + 10), cy = pick(-10, h + 10), odd = pick(0, 1);
    int r = pick(10, 90), pen = pick(1, 6);
    Color brush = paper;
    Op last{};
    bool inkOnly = false;  // since the last circle, only strokes of its pen's colour
    std::string trail;
    for (int step = 0; step < 14; ++step) {
      const int k = pick(0, 19);
      Op op{Op::Circle, cx - r, cy - r, cx + r + odd, cy + r + odd, pen, Inverse(paper), brush};
      bool inside = false;
      if (k < 8) {
        r = std::max(0, r - pick(0, 12));  // inwards, now and then the same circle again
      } else if (k < 9) {
        r += pick(1, 8);
      } else if (k < 10) {
        const int dx = pick(0, 1);  // a pixel to the side or down
        op.a += dx, op.c += dx, op.b += 1 - dx, op.d += 1 - dx;
      } else if (k < 11) {
        op.c += 1;  // half a pixel off, and not square (the shorter side counts)
      } else if (k < 12) {
        brush = Inverse(brush);
      } else if (k < 13) {
        pen = pick(1, 6);
      } else if (k < 14 && last.kind == Op::Circle && inkOnly) {
        op = last;
        inside = true;
      } else if (k < 17) {
        op = {Op::Line, cx + pick(-r, r), cy + pick(-r, r), cx + pick(-r, r), cy + pick(-r, r),
              pen, Inverse(paper), brush};
      } else if (k < 18) {
        op = {Op::Rect, cx - pick(0, r), cy - pick(0, r), cx + pick(0, r), cy + pick(0, r), pen,
              Inverse(paper), Inverse(paper)};
      } else if (k < 19) {
        op = {Op::Flood, cx, cy, 0, 0, 1, Inverse(paper), Inverse(paper)};
      } else {
        op = {Op::Line, cx, cy, cx + pick(-r, r), cy + pick(-r, r), pen, paper, brush};
      }
      if (op.kind == Op::Circle) op.pen = inside ? last.pen : pen;
      trail += std::string("  ") + (inside ? "inside " : "") + op.Code() + ",\n";
      if (inside) {  // the outline is there: the same as the whole circle
        cv.SetPen(op.pen, op.penColor);
        cv.SetBrush(op.brush);
        cv.EllipseInside(op.a, op.b, op.c, op.d);
      } else {
        Apply(cv, op);
      }
      ApplyReference(slow, op);
      if (op.kind == Op::Circle && !inside) {
        last = op;
        inkOnly = true;
      } else if (op.kind != Op::Circle && !(op.kind == Op::Line && op.penColor == last.penColor &&
                                             op.pen == last.pen)) {
        inkOnly = false;
      }
      if (step % 2 == 0) continue;  // now and then several operations at once
      cv.Flush();
      ASSERT_TRUE(SameBits(fast, slow)) << "seed " << seed << " " << w << "x" << h << ":\n"
                                        << trail << "fast:\n" << Picture(fast) << "reference:\n"
                                        << Picture(slow);
    }
  }
}

TEST(Canvas, EverythingIsClippedOnAnEmptyImage) {
  MonoImage img = Blank(0, 0);
  Canvas cv(img);
  cv.SetPen(18, Color::Black);
  cv.SetBrush(Color::Black);
  cv.FillRect(-5, -5, 5, 5);
  cv.Ellipse(-2, -2, 2, 2);
  cv.MoveTo(-100, -100);
  cv.LineTo(100, 100);
  cv.FloodFill(0, 0, Color::Black);
  EXPECT_EQ(img.ByteCount(), 0u);
}

// Extreme coordinates and pens neither crash nor draw outside the image.
TEST(Canvas, ExtremeArgumentsAreSafe) {
  MonoImage img = Blank(33, 17);
  Canvas cv(img);
  cv.SetPen(INT32_MAX, Color::Black);
  cv.MoveTo(INT32_MIN, INT32_MIN);
  cv.LineTo(INT32_MAX, INT32_MAX);
  cv.SetPen(3, Color::Black);
  cv.Ellipse(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  cv.FillRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  cv.Flush();
  EXPECT_EQ(img.Row(0)[4] & 0x7F, 0);  // pad bits stay zero
}

// A batch large enough to be laid on by several threads gives the same
// picture as drawing every span at once.
TEST(Canvas, LargeBatchesMatchImmediateDrawing) {
  const int n = 2400;
  MonoImage batched = Blank(n, n), immediate = Blank(n, n);
  {
    Canvas a(batched, Canvas::Batching::Always), b(immediate, Canvas::Batching::Never);
    std::mt19937 rng(11);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int i = 0; i < 400; ++i) {
      Op op{};
      op.kind = i % 4 == 0 ? Op::Circle : Op::Line;
      op.a = pick(-100, n + 100);
      op.b = pick(-100, n + 100);
      op.c = pick(-100, n + 100);
      op.d = pick(-100, n + 100);
      if (op.kind == Op::Circle) {
        const int r = pick(0, n);
        op.c = op.a + 2 * r;
        op.d = op.b + 2 * r;
      }
      op.pen = pick(1, 9);
      op.penColor = pick(0, 1) ? Color::Black : Color::White;
      op.brush = pick(0, 1) ? Color::Black : Color::White;
      Apply(a, op);
      Apply(b, op);
    }
  }  // both flushed here
  EXPECT_TRUE(SameBits(batched, immediate));
}

// StrokeAll against the per-pixel reference of each stroke: fans of radial
// strokes, from far denser than the pen (every row's ink one span) to
// sparse, with the centre inside the image or past an edge (clipped
// pieces), odd and even pens, strokes of the paper colour and of the
// other one, rows shared out in bands or drawn at once, a few stray
// strokes (points, long shallow ones, far outside) mixed in.
TEST(Canvas, StrokeAllMatchesTheReferenceStrokes) {
  struct Case {
    int w, h;          // image
    int cx, cy;        // centre of the fan
    int inner, outer;  // radii of its strokes' ends
    int count;         // strokes around the full turn
    int pen;
  };
  const Case cases[] = {
      {320, 480, 160, 240, 20, 200, 900, 3},   // dense everywhere
      {320, 480, 160, 240, 30, 230, 160, 3},   // dense only near the centre
      {320, 480, 160, 240, 10, 150, 400, 2},   // even pen
      {320, 480, 160, 240, 15, 220, 700, 5},
      {320, 480, 160, 240, 40, 220, 300, 1},
      {300, 480, -20, 500, 100, 420, 1200, 3}, // centre past two edges
      {300, 480, 310, 200, 60, 330, 1000, 4},  // centre past the right edge
  };
  std::mt19937 rng(5);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int index = 0;
  for (const Case& c : cases) {
    for (int variant = 0; variant < 4; ++variant, ++index) {
      const Color paper = variant % 2 ? Color::Black : Color::White;
      const Color ink = variant < 2 ? Inverse(paper) : paper;  // also strokes of the paper colour
      const auto batching = (index % 2) ? Canvas::Batching::Always : Canvas::Batching::Never;
      std::vector<Canvas::Segment> segs;
      for (int i = 0; i < c.count; ++i) {
        const double a = 2 * M_PI * i / c.count;
        segs.push_back({c.cx + static_cast<int>(std::lround(c.inner * std::cos(a))),
                        c.cy - static_cast<int>(std::lround(c.inner * std::sin(a))),
                        c.cx + static_cast<int>(std::lround(c.outer * std::cos(a))),
                        c.cy - static_cast<int>(std::lround(c.outer * std::sin(a)))});
      }
      for (int i = 0; i < 6; ++i)
        segs.insert(segs.begin() + pick(0, static_cast<int>(segs.size())),
                    {pick(-50, c.w + 50), pick(-50, c.h + 50), pick(-50, c.w + 50), pick(-50, c.h + 50)});
      segs.push_back({5, 7, 5, 7});                       // a point
      segs.push_back({-3, 100, c.w + 3, 130});            // shallow across the image
      segs.push_back({-(1 << 25), 40, 1 << 25, 60});      // far outside at both ends
      MonoImage fast = Blank(c.w, c.h), slow = Blank(c.w, c.h);
      fast.Fill(paper);
      slow.Fill(paper);
      for (int k = 0; k < 40; ++k) {  // some ink of the other colour already there
        const int x = pick(0, c.w - 1), y = pick(0, c.h - 1);
        fast.SetPixel(x, y, Inverse(paper));
        slow.SetPixel(x, y, Inverse(paper));
      }
      {
        Canvas cv(fast, batching);
        cv.SetPen(c.pen, ink);
        cv.StrokeAll(segs);
      }
      for (const Canvas::Segment& s : segs) ref::Line(slow, s.ax, s.ay, s.bx, s.by, c.pen, ink);
      int x = 0, y = 0;
      const bool same = SameBits(fast, slow);
      for (y = 0; !same && y < c.h; ++y) {
        for (x = 0; x < c.w && fast.Pixel(x, y) == slow.Pixel(x, y); ++x) {}
        if (x < c.w) break;
      }
      EXPECT_TRUE(same) << "case " << index << ": first difference at (" << x << ", " << y << ")";
    }
  }
}
