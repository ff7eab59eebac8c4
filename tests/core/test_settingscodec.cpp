#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "wheel/SettingsCodec.h"

using namespace tarvex;

namespace {

// Every field differs from its default and from the other fields, so that a
// field read from the wrong offset or not at all shows.
Settings Sample() {
  Settings s;
  s.Top = -2;
  s.Left = 0x01020304;
  s.WheelType = 4;
  s.NumTracks = 12;  // stored as entered, not validated
  s.OuterDia = 3.25f;
  s.InnerDia = 0.75f;
  s.PixPerIn = 2400;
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
      0x00, 0x00, 0x50, 0x40,  // 3.25f
      0x00, 0x00, 0x40, 0x3F,  // 0.75f
      0x60, 0x09, 0x00, 0x00,  // 2400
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
    EXPECT_EQ(d.OuterDia, 3.25f);
    EXPECT_EQ(d.InnerDia, 0.75f);
    EXPECT_EQ(d.PixPerIn, 2400);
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
  EXPECT_EQ(seven.WheelType, defaults.WheelType);
  EXPECT_EQ(seven.NumTracks, defaults.NumTracks);

  // 18 bytes: the outer diameter is cut in half and keeps its default.
  const Settings eighteen = DecodeSettings(bytes.data(), 18);
  EXPECT_EQ(eighteen.NumTracks, 12);
  EXPECT_EQ(eighteen.OuterDia, defaults.OuterDia);
  EXPECT_EQ(eighteen.InnerDia, defaults.InnerDia);
  EXPECT_EQ(eighteen.PixPerIn, defaults.PixPerIn);

  // 33 bytes: everything but the tool-tips byte.
  const Settings thirtyThree = DecodeSettings(bytes.data(), 33);
  EXPECT_EQ(thirtyThree.PixPerIn, 2400);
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

// Saving: each number from its text, the default where the text does not
// parse; the choices as they are; the window's own fields from the window.
TEST(SettingsCodec, FromEntries) {
  EntryInput in;
  in.ODText = "3,25";
  in.IDText = "0,75";
  in.DecimalSep = ',';
  in.PixInText = "2400";
  in.NumTracksText = "12";
  in.WheelType = 4;
  in.Direction = 1;
  in.NegImage = true;
  Settings window;
  window.Top = -2;
  window.Left = 0x01020304;
  window.ShowToolTips = false;
  EXPECT_EQ(EncodeSettings(SettingsFromEntries(in, window)), EncodeSettings(Sample()));

  in.ODText = "3.25";  // the wrong separator
  in.IDText = "";
  in.PixInText = "2400x";
  in.NumTracksText = "99999999999";
  const Settings d = SettingsFromEntries(in, window);
  const Settings defaults;
  EXPECT_EQ(d.OuterDia, defaults.OuterDia);
  EXPECT_EQ(d.InnerDia, defaults.InnerDia);
  EXPECT_EQ(d.PixPerIn, defaults.PixPerIn);
  EXPECT_EQ(d.NumTracks, defaults.NumTracks);
  EXPECT_EQ(d.WheelType, 4);
}

// Loading: what the window cannot show takes its default, the rest stays.
TEST(SettingsCodec, ShowableValues) {
  const Settings defaults;
  Settings s = Sample();
  s.WheelType = 9;
  s.Direction = 2;
  s.OuterDia = std::nanf("");
  s.InnerDia = -INFINITY;
  const Settings shown = ShowableSettings(s);
  EXPECT_EQ(shown.WheelType, 9);
  EXPECT_EQ(shown.Direction, defaults.Direction);
  EXPECT_EQ(shown.OuterDia, defaults.OuterDia);
  EXPECT_EQ(shown.InnerDia, defaults.InnerDia);
  EXPECT_EQ(EncodeSettings(ShowableSettings(Sample())), EncodeSettings(Sample()));
  s.Direction = -1;
  EXPECT_EQ(ShowableSettings(s).Direction, defaults.Direction);
}

}  // namespace
