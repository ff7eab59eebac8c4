/*
 * Converts settings between a struct and a fixed byte layout, and builds that struct from the
 * window's entry texts. Loading runs DecodeSettings and then ShowableSettings, since decoding
 * copies stored values without judging them; saving runs SettingsFromEntries and then
 * EncodeSettings. All fallbacks come from a default-constructed Settings, whose fields are
 * overwritten only by values that could be read.
 */
#include "wheel/SettingsCodec.h"

#include <cmath>
#include <cstring>

#include "wheel/NumParse.h"

namespace tarvex {

namespace {

// Field offsets [in bytes].
constexpr size_t kTop = 0, kLeft = 4, kWheelType = 8, kNumTracks = 12, kOuterDia = 16,
                 kInnerDia = 20, kPixPerIn = 24, kDirection = 28, kNegImage = 32,
                 kShowToolTips = 33;
// The last field is one byte wide, so its offset plus one is the whole size; moving it without
// adjusting kSettingsSize stops the build.
static_assert(kShowToolTips + 1 == kSettingsSize);

uint32_t LoadLE32(const uint8_t* p) {
  // Each byte is widened to unsigned before its shift, because a promoted int would overflow at 24
  // bits for bytes from 0x80 up. B0 04 00 00 gives 0x4B0, which is 1200.
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void StoreLE32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// Each read takes its field only when the data holds all of it.
bool Has(size_t size, size_t offset, size_t width) { return offset + width <= size; }

// Leaves `field` alone when the data is short, so the caller's preset survives: with 10 bytes, the
// field at offset 8 would need 12 and keeps its default.
void ReadInt(const uint8_t* data, size_t size, size_t offset, int32_t& field) {
  if (Has(size, offset, 4)) field = static_cast<int32_t>(LoadLE32(data + offset));
}

void ReadFloat(const uint8_t* data, size_t size, size_t offset, float& field) {
  if (!Has(size, offset, 4)) return;
  // The bits are copied, not converted: 0x40000000 becomes 2.0f. NaN and infinity patterns pass
  // through here.
  const uint32_t bits = LoadLE32(data + offset);
  std::memcpy(&field, &bits, sizeof field);
}

void ReadBool(const uint8_t* data, size_t size, size_t offset, bool& field) {
  if (Has(size, offset, 1)) field = data[offset] != 0;
}

void WriteFloat(uint8_t* p, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  StoreLE32(p, bits);
}

}  // namespace

Settings DecodeSettings(const uint8_t* data, size_t size) {
  Settings s;
  if (data == nullptr) return s;
  int32_t top = 0, left = 0;
  // Top and Left are optionals, so they are assigned only when fully present; otherwise they stay
  // empty instead of becoming 0.
  if (Has(size, kTop, 4)) {
    ReadInt(data, size, kTop, top);
    s.Top = top;
  }
  if (Has(size, kLeft, 4)) {
    ReadInt(data, size, kLeft, left);
    s.Left = left;
  }
  ReadInt(data, size, kWheelType, s.WheelType);
  ReadInt(data, size, kNumTracks, s.NumTracks);
  ReadFloat(data, size, kOuterDia, s.OuterDia);
  ReadFloat(data, size, kInnerDia, s.InnerDia);
  ReadInt(data, size, kPixPerIn, s.PixPerIn);
  ReadInt(data, size, kDirection, s.Direction);
  ReadBool(data, size, kNegImage, s.NegImage);
  ReadBool(data, size, kShowToolTips, s.ShowToolTips);
  return s;
}

std::array<uint8_t, kSettingsSize> EncodeSettings(const Settings& s) {
  std::array<uint8_t, kSettingsSize> b{};
  // An absent position does not survive a round trip: written as 0, it decodes as a present 0.
  StoreLE32(&b[kTop], static_cast<uint32_t>(s.Top.value_or(0)));
  StoreLE32(&b[kLeft], static_cast<uint32_t>(s.Left.value_or(0)));
  StoreLE32(&b[kWheelType], static_cast<uint32_t>(s.WheelType));
  StoreLE32(&b[kNumTracks], static_cast<uint32_t>(s.NumTracks));
  WriteFloat(&b[kOuterDia], s.OuterDia);
  WriteFloat(&b[kInnerDia], s.InnerDia);
  StoreLE32(&b[kPixPerIn], static_cast<uint32_t>(s.PixPerIn));
  StoreLE32(&b[kDirection], static_cast<uint32_t>(s.Direction));
  b[kNegImage] = s.NegImage ? 1 : 0;
  b[kShowToolTips] = s.ShowToolTips ? 1 : 0;
  return b;
}

// Only parsing decides here, not the entry rules' ranges: a resolution of "-5" is kept as -5,
// while "abc" yields 1200.
Settings SettingsFromEntries(const EntryInput& in, const Settings& window) {
  Settings s;  // the defaults; a parse that fails leaves its field alone
  s.Top = window.Top;
  s.Left = window.Left;
  s.ShowToolTips = window.ShowToolTips;
  s.WheelType = in.WheelType;
  s.Direction = in.Direction;
  s.NegImage = in.NegImage;
  (void)ParseInteger(in.NumTracksText, s.NumTracks);
  (void)ParseInteger(in.PixInText, s.PixPerIn);
  (void)ParseDecimal(in.ODText, in.DecimalSep, s.OuterDia);
  (void)ParseDecimal(in.IDText, in.DecimalSep, s.InnerDia);
  return s;
}

Settings ShowableSettings(Settings s) {
  const Settings defaults;
  if (s.Direction < 0 || s.Direction > 1) s.Direction = defaults.Direction;
  if (!std::isfinite(s.OuterDia)) s.OuterDia = defaults.OuterDia;
  if (!std::isfinite(s.InnerDia)) s.InnerDia = defaults.InnerDia;
  return s;
}

}  // namespace tarvex
