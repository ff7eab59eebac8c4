#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "wheel/SettingsCodec.h"

using namespace tarvex;

namespace {

Settings Sample() {
  Settings s;
  s.Top = -2;
  s.Left = 0x01020304;
  s.WheelType = 4;
  s.NumTracks = 12;  // stored as entered, not validated
  s.OuterDia = 2.0f;
  s.InnerDia = 0.5f;
  s.PixPerIn = 1200;
  s.Direction = 1;
  s.NegImage = true;
  s.ShowToolTips = false;
  return s;
}

TEST(SettingsCodec, ByteLayout) {
  const std::array<uint8_t, kSettingsSize> expected = {
      0xFE, 0xFF, 0xFF, 0xFF,  // Top -2
      0x04, 0x03, 0x02, 0x01,  // Left
      0x04, 0x00, 0x00, 0x00,  // wheel type
      0x0C, 0x00, 0x00, 0x00,  // tracks
      0x00, 0x00, 0x00, 0x40,  // 2.0f
      0x00, 0x00, 0x00, 0x3F,  // 0.5f
      0xB0, 0x04, 0x00, 0x00,  // 1200
      0x01, 0x00, 0x00, 0x00,  // direction
      0x01,                    // negative
      0x00,                    // tool tips
  };
  EXPECT_EQ(EncodeSettings(Sample()), expected);
}

TEST(SettingsCodec, PositionWithoutValueIsWrittenAsZero) {
  Settings s;
  const auto b = EncodeSettings(s);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(b[33], 1);  // tool tips default on
}

TEST(SettingsCodec, RoundTripAndLongData) {
  const auto bytes = EncodeSettings(Sample());
  std::vector<uint8_t> longer(bytes.begin(), bytes.end());
  longer.insert(longer.end(), {0xAA, 0xBB, 0xCC});
  for (size_t size : {kSettingsSize, longer.size()}) {
    const Settings d = DecodeSettings(longer.data(), size);
    EXPECT_EQ(d.Top, -2);
    EXPECT_EQ(d.Left, 0x01020304);
    EXPECT_EQ(d.WheelType, 4);
    EXPECT_EQ(d.NumTracks, 12);
    EXPECT_EQ(d.OuterDia, 2.0f);
    EXPECT_EQ(d.InnerDia, 0.5f);
    EXPECT_EQ(d.PixPerIn, 1200);
    EXPECT_EQ(d.Direction, 1);
    EXPECT_TRUE(d.NegImage);
    EXPECT_FALSE(d.ShowToolTips);
  }
}

TEST(SettingsCodec, ShortDataKeepsDefaultsFieldByField) {
  const auto bytes = EncodeSettings(Sample());
  const Settings defaults;

  const Settings none = DecodeSettings(bytes.data(), 0);
  EXPECT_FALSE(none.Top.has_value());
  EXPECT_FALSE(none.Left.has_value());
  EXPECT_EQ(none.WheelType, defaults.WheelType);
  EXPECT_EQ(none.OuterDia, defaults.OuterDia);
  EXPECT_TRUE(none.ShowToolTips);

  const Settings nullData = DecodeSettings(nullptr, 34);
  EXPECT_FALSE(nullData.Top.has_value());

  // 7 bytes: Top whole, Left only in part.
  const Settings seven = DecodeSettings(bytes.data(), 7);
  EXPECT_EQ(seven.Top, -2);
  EXPECT_FALSE(seven.Left.has_value());
  EXPECT_EQ(seven.WheelType, 0);
  EXPECT_EQ(seven.NumTracks, 1);

  // 18 bytes: the outer diameter is cut in half and keeps its default.
  const Settings eighteen = DecodeSettings(bytes.data(), 18);
  EXPECT_EQ(eighteen.NumTracks, 12);
  EXPECT_EQ(eighteen.OuterDia, 2.0f);
  EXPECT_EQ(eighteen.PixPerIn, 1200);

  // 33 bytes: everything but the tool-tips byte.
  const Settings thirtyThree = DecodeSettings(bytes.data(), 33);
  EXPECT_EQ(thirtyThree.Direction, 1);
  EXPECT_TRUE(thirtyThree.NegImage);
  EXPECT_TRUE(thirtyThree.ShowToolTips);
}

TEST(SettingsCodec, StoredValuesAreTakenAsTheyAre) {
  std::array<uint8_t, kSettingsSize> b{};
  std::memset(b.data() + 8, 0xFF, 4);   // wheel type -1
  const uint32_t nanBits = 0x7FC00000;  // a NaN outer diameter
  std::memcpy(b.data() + 16, &nanBits, 4);
  b[32] = 2;  // any non-zero byte is true
  const Settings s = DecodeSettings(b.data(), b.size());
  EXPECT_EQ(s.WheelType, -1);
  EXPECT_TRUE(std::isnan(s.OuterDia));
  EXPECT_TRUE(s.NegImage);
  EXPECT_FALSE(s.ShowToolTips);
}

}  // namespace
