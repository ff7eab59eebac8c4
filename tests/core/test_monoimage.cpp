/*
 * Checks a one-bit image through its pixel accessors and its raw bytes: white start, zero padding,
 * row order and empty images.
 */
#include <gtest/gtest.h>

#include "render/MonoImage.h"

using tarvex::Color;
using tarvex::MonoImage;

TEST(MonoImage, NewImageIsWhiteWithZeroPadBits) {
  MonoImage img;
  ASSERT_TRUE(img.Resize(33, 2));
  EXPECT_EQ(img.Stride(), 8u);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 33; ++x) EXPECT_EQ(img.Pixel(x, y), Color::White);
  const uint8_t* row = img.Row(0);
  EXPECT_EQ(row[4], 0x80);  // pixel 32 white, the 31 pad bits zero
  EXPECT_EQ(row[5] | row[6] | row[7], 0);
}

TEST(MonoImage, RowsAreStoredBottomFirst) {
  MonoImage img;
  ASSERT_TRUE(img.Resize(8, 3));
  img.SetPixel(0, 0, Color::Black);  // top-left
  // Row 0 is the last of the three in memory; black clears bit 7, so 0xFF becomes 0x7F.
  EXPECT_EQ(img.Bits()[2 * img.Stride()], 0x7F);
}

TEST(MonoImage, ZeroSizeIsLegal) {
  MonoImage img;
  EXPECT_TRUE(img.Resize(0, 0));
  EXPECT_EQ(img.ByteCount(), 0u);
  img.Fill(Color::Black);
  img.SetPixel(0, 0, Color::Black);
}
