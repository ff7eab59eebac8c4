// The black-wins stretch: exact blocks, repeats, and arbitrary ratios
// against the per-pixel reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/core/CoreTest.h"
#include "render/CanvasReference.h"
#include "render/MonoImage.h"
#include "render/Reduce.h"

using tarvex::Color;
using tarvex::MonoImage;

using tarvex::test::FromPicture;
using tarvex::test::Picture;

namespace {

bool PadBitsZero(const MonoImage& img) {
  const int rest = img.Width() % 32;
  if (rest == 0) return true;
  for (int y = 0; y < img.Height(); ++y) {
    const uint8_t* row = img.Row(y);
    for (int x = img.Width(); x < img.Width() + 32 - rest; ++x)
      if ((row[x >> 3] >> (7 - (x & 7))) & 1) return false;
  }
  return true;
}

}  // namespace

TEST(Reduce, OneBlackPixelBlackensItsWholeBlock) {
  // 1152 -> 144: every target pixel is one 8 x 8 block.
  struct {
    int x, y;
  } cases[] = {{0, 0}, {7, 7}, {8, 0}, {1151, 1151}, {575, 576}, {1000, 3}};
  for (auto c : cases) {
    MonoImage src, dst;
    ASSERT_TRUE(src.Resize(1152, 1152));
    ASSERT_TRUE(dst.Resize(144, 144));
    src.SetPixel(c.x, c.y, Color::Black);
    tarvex::StretchBlackWins(src, dst);
    for (int y = 0; y < 144; ++y)
      for (int x = 0; x < 144; ++x)
        ASSERT_EQ(dst.Pixel(x, y), x == c.x / 8 && y == c.y / 8 ? Color::Black : Color::White)
            << "source " << c.x << "," << c.y << " target " << x << "," << y;
  }
}

TEST(Reduce, EnlargingRepeatsPixels) {
  const MonoImage src = FromPicture({"#.", ".#"});
  MonoImage dst;
  ASSERT_TRUE(dst.Resize(5, 3));
  tarvex::StretchBlackWins(src, dst);
  EXPECT_EQ(Picture(dst),
            "###..\n"
            "###..\n"
            "...##\n");
}

TEST(Reduce, ShrinkingKeepsThinBlackLines) {
  const MonoImage src = FromPicture({
      "......#...",
      "......#...",
      "......#...",
      "#.........",
      "..........",
  });
  MonoImage dst;
  ASSERT_TRUE(dst.Resize(3, 2));  // 10 -> 3 columns, 5 -> 2 rows
  tarvex::StretchBlackWins(src, dst);
  EXPECT_EQ(Picture(dst),
            "..#\n"  // rows 0-1; columns 0-2, 3-5, 6-9
            "#.#\n");  // rows 2-4
}

// Arbitrary sizes both ways, each axis shrinking or growing on its own, and
// the fast paths (same width, exact eighths), against the per-pixel version.
TEST(Reduce, MatchesPerPixelReferenceForAnyRatio) {
  std::mt19937 rng(7);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int i = 0; i < 300; ++i) {
    const int sw = pick(1, 300), sh = pick(1, 120);
    int tw = pick(1, 300), th = pick(1, 120);
    if (i % 7 == 0) tw = sw;
    if (i % 11 == 0 && sw % 8 == 0) tw = sw / 8;
    MonoImage src, fast, slow;
    ASSERT_TRUE(src.Resize(sw, sh));
    ASSERT_TRUE(fast.Resize(tw, th));
    ASSERT_TRUE(slow.Resize(tw, th));
    const int density = pick(1, 200);  // from nearly white to nearly black
    for (int y = 0; y < sh; ++y)
      for (int x = 0; x < sw; ++x)
        if (pick(0, 999) < density * 5) src.SetPixel(x, y, Color::Black);
    tarvex::StretchBlackWins(src, fast);
    tarvex::reference::StretchBlackWins(src, slow);
    ASSERT_EQ(Picture(fast), Picture(slow)) << sw << "x" << sh << " -> " << tw << "x" << th;
    ASSERT_TRUE(PadBitsZero(fast)) << sw << "x" << sh << " -> " << tw << "x" << th;
  }
}

TEST(Reduce, EmptyImagesAreLeftAlone) {
  MonoImage empty, small;
  ASSERT_TRUE(empty.Resize(0, 0));
  ASSERT_TRUE(small.Resize(4, 4));
  tarvex::StretchBlackWins(empty, small);
  tarvex::StretchBlackWins(small, empty);
  EXPECT_EQ(Picture(small), "....\n....\n....\n....\n");
}

namespace {

// Random filled rectangles and lines: long runs of both colours, as a wheel
// has, where random dots give short ones.
void DrawBlocks(MonoImage& img, std::mt19937& rng, int count) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int i = 0; i < count; ++i) {
    const int x0 = pick(0, img.Width() - 1), y0 = pick(0, img.Height() - 1);
    const int x1 = std::min(img.Width(), x0 + pick(1, img.Width() / 3 + 1));
    const int y1 = std::min(img.Height(), y0 + pick(1, 4));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) img.SetPixel(x, y, i % 5 == 4 ? Color::White : Color::Black);
  }
}

// A top-down buffer laid out as a Qt one-bit image: row y at y * stride.
struct TopDown {
  TopDown(int w, int h) : w(w), h(h), stride((w + 31) / 32 * 4), bytes(stride * h, 0xA5) {}
  tarvex::MonoRows Rows() {
    return {bytes.data(), static_cast<ptrdiff_t>(stride), w, h, static_cast<size_t>(stride)};
  }
  std::string Text() const {
    std::string s;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) s += (bytes[y * stride + x / 8] >> (7 - x % 8)) & 1 ? '.' : '#';
      s += '\n';
    }
    return s;
  }
  bool PadBitsZero() const {
    for (int y = 0; y < h; ++y)
      for (int x = w; x < stride * 8; ++x)
        if ((bytes[y * stride + x / 8] >> (7 - x % 8)) & 1) return false;
    return true;
  }
  int w, h, stride;
  std::vector<uint8_t> bytes;
};

}  // namespace

// The print sizes: ratios near 1 both ways, wide rows of long runs, written
// into a top-down buffer of another layout that starts full of junk.
TEST(Reduce, LongRunsIntoATopDownBufferMatchTheReference) {
  struct {
    int sw, sh, tw, th;
  } cases[] = {{1000, 40, 999, 39}, {999, 39, 1000, 40}, {2400, 12, 1200, 6},
               {1200, 8, 2400, 16}, {700, 30, 333, 61},  {64, 64, 65, 63},
               {65, 3, 64, 3},      {1, 5, 130, 2},      {130, 2, 1, 5}};
  std::mt19937 rng(11);
  for (const auto& c : cases) {
    MonoImage src, slow;
    ASSERT_TRUE(src.Resize(c.sw, c.sh));
    ASSERT_TRUE(slow.Resize(c.tw, c.th));
    DrawBlocks(src, rng, 60);
    TopDown fast(c.tw, c.th);
    tarvex::StretchBlackWins(src, fast.Rows());
    tarvex::reference::StretchBlackWins(src, slow);
    EXPECT_EQ(fast.Text(), Picture(slow)) << c.sw << "x" << c.sh << " -> " << c.tw << "x" << c.th;
    EXPECT_TRUE(fast.PadBitsZero()) << c.sw << "x" << c.sh << " -> " << c.tw << "x" << c.th;
  }
}

TEST(Reduce, MirrorFlipsEveryRowLeftToRight) {
  std::mt19937 rng(3);
  for (int w : {1, 7, 8, 9, 31, 32, 33, 64, 100, 257}) {
    MonoImage img;
    ASSERT_TRUE(img.Resize(w, 5));
    DrawBlocks(img, rng, 8);
    img.SetPixel(0, 0, Color::Black);  // an asymmetric corner
    std::string flipped;
    for (int y = 0; y < img.Height(); ++y) {
      for (int x = w - 1; x >= 0; --x) flipped += img.Pixel(x, y) == Color::Black ? '#' : '.';
      flipped += '\n';
    }
    tarvex::MirrorRows(tarvex::MonoRows::Of(img));
    EXPECT_EQ(Picture(img), flipped) << "width " << w;
    EXPECT_TRUE(PadBitsZero(img)) << "width " << w;
  }
}

// A source large enough to be shared out in bands of target rows among
// helper threads: the bands meet without a seam.
TEST(Reduce, LargeStretchInBandsMatchesTheReference) {
  std::mt19937 rng(17);
  MonoImage src;
  ASSERT_TRUE(src.Resize(8192, 16384));  // 16 MB of rows
  DrawBlocks(src, rng, 4000);
  for (auto [tw, th] : {std::pair{3001, 5003}, std::pair{8192, 6007}}) {
    MonoImage fast, slow;
    ASSERT_TRUE(fast.Resize(tw, th));
    ASSERT_TRUE(slow.Resize(tw, th));
    tarvex::StretchBlackWins(src, fast);
    tarvex::reference::StretchBlackWins(src, slow);
    ASSERT_EQ(fast.ByteCount(), slow.ByteCount());
    EXPECT_EQ(std::memcmp(fast.Bits(), slow.Bits(), fast.ByteCount()), 0) << tw << "x" << th;
  }
}
