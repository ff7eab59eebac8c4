// The thumbnail recipe that the window, tarvex-render and the benchmark
// share gives exactly the committed preview pixels of every reference wheel.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "render/Thumbnail.h"
#include "tests/reference/ReferenceWheels.h"

using namespace tarvex;

TEST(Thumbnail, EveryReferencePreviewUnchanged) {
  std::vector<std::pair<std::string, uint64_t>> lines;
  ASSERT_TRUE(refset::ReadChecksums(TARVEX_SOURCE_DIR "/tests/reference/quick.txt", lines));
  const std::map<std::string, uint64_t> expected(lines.begin(), lines.end());
  int previews = 0;
  for (const refset::RefCase& c : refset::QuickSet()) {
    if (!c.Preview) continue;
    ++previews;
    EXPECT_EQ(kThumbnailScale * kThumbnailSide, c.Side) << c.Name;
    EXPECT_EQ(ThumbnailPen(c.Def), c.Pen) << c.Name;
    MonoImage thumb;
    ASSERT_TRUE(thumb.Resize(kThumbnailSide, kThumbnailSide));
    ASSERT_TRUE(DrawThumbnail(c.Def, thumb)) << c.Name;
    const auto it = expected.find(c.Name);
    ASSERT_NE(it, expected.end()) << c.Name;
    EXPECT_EQ(refset::FormatChecksum(refset::ImageChecksum(thumb)),
              refset::FormatChecksum(it->second))
        << c.Name;
  }
  EXPECT_GT(previews, 0);
}

// A thumbnail whose enlarged drawing would pass the int range of a side is
// refused and left as it was.
TEST(Thumbnail, EnlargedSideBeyondRangeIsRefused) {
  WheelDef def;
  def.WheelType = wtUnencoded;
  def.NumTracks = 1;
  def.OuterDia = 2.0f;
  def.InnerDia = 0.5f;
  def.TrackCells[1] = 2;
  def.TrackData[1] = std::string(2, '1');
  MonoImage thumb;
  ASSERT_TRUE(thumb.Resize((1 << 28) + 1, 1));  // 8 times as wide passes 2^31
  thumb.SetPixel(5, 0, Color::Black);
  EXPECT_FALSE(DrawThumbnail(def, thumb));
  EXPECT_EQ(thumb.Pixel(5, 0), Color::Black);
  EXPECT_EQ(thumb.Pixel(4, 0), Color::White);
}
