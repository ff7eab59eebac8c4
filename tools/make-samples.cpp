// make-samples: draws the seven sample pictures of the wheel types with the
// program's own entry rules and renderer and writes them as BMP files.
//
//   make-samples OUTDIR     writes OUTDIR/UNC.bmp ... OUTDIR/CUS.bmp
//
// Each picture is 144 x 144 and shows the upper-right quarter of an example
// wheel of its type, enlarged, with the hole and its cross-hair near the
// lower-left corner: black and white cells on a cyan background (the area
// outside the wheel's outer edge). The files are uncompressed bottom-up DIBs
// with a 40-byte information header and 2835 pixels per metre, 4 bits per
// pixel with 16 colour entries, except IDX with 8 bits and 256 entries. The
// output depends on nothing but the code, so the committed pictures can be
// checked against a fresh run.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "render/MonoImage.h"
#include "render/uDrawWheel.h"
#include "wheel/EntryRules.h"
#include "wheel/WheelDef.h"

namespace {

using tarvex::Color;
using tarvex::MonoImage;

constexpr int kSide = 144;  // picture width and height [pixels]
// The wheel is drawn at this width: outer radius (268 - 4) / 2 = 132, centre
// (134, 134).
constexpr int kWheelWidth = 268;
constexpr int kPen = 2;
// Picture pixel (0, 0) shows wheel pixel (kCropLeft, kCropTop), which puts
// the centre at (8, 135) and leaves the outer edge 2 pixels inside the top
// and right borders.
constexpr int kCropLeft = kWheelWidth / 2 - 8;
constexpr int kCropTop = kWheelWidth / 2 - 135;

// Palette indices (the standard 16-colour table).
constexpr uint8_t kBlack = 0, kCyan = 14, kWhite = 15;
constexpr std::array<std::array<uint8_t, 3>, 16> kVga16 = {{
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
    {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
    {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
}};  // red, green, blue

struct Example {
  int32_t Type;
  const char* NumTracks;
  std::array<const char*, tarvex::kMaxTracks + 1> Rows;  // 1..8
  std::array<bool, tarvex::kMaxTracks + 1> NoCode;
};

// One example per wheel type, in type order.
const std::array<Example, tarvex::kWheelTypeCount> kExamples = {{
    {tarvex::wtUnencoded, "1", {"", "32"}, {}},
    {tarvex::wtIndex, "2", {"", "32"}, {}},
    {tarvex::wtQuad, "2", {"", "16"}, {}},
    {tarvex::wtQuadIndex, "3", {"", "16"}, {}},
    {tarvex::wtGray, "4", {}, {}},
    {tarvex::wtBinary, "4", {"", "16", "8", "4", "2"}, {}},
    {tarvex::wtCustom, "4", {"", "1110010011100100", "", "100100100100", "11110000"},
     {false, false, true}},
}};

bool MakeDefinition(const Example& ex, tarvex::WheelDef& def) {
  tarvex::EntryInput in;
  in.ODText = "2.0";
  in.IDText = "0.5";
  in.PixInText = "100";
  in.NumTracksText = ex.NumTracks;
  in.WheelType = ex.Type;
  for (int i = 1; i <= tarvex::kMaxTracks; ++i) {
    if (ex.Rows[i]) in.RowText[i] = ex.Rows[i];
    in.NoCode[i] = ex.NoCode[i];
  }
  tarvex::EntryReport report;
  return tarvex::ValidateEntries(in, def, report);
}

// Marks every paper pixel that is reachable from the image's corner, which
// lies outside the outer edge: that is the background.
std::vector<bool> Background(const MonoImage& img, Color paper) {
  const int w = img.Width(), h = img.Height();
  std::vector<bool> outside(static_cast<size_t>(w) * h, false);
  if (w == 0 || img.Pixel(0, 0) != paper) return outside;
  std::vector<std::pair<int, int>> stack{{0, 0}};
  outside[0] = true;
  while (!stack.empty()) {
    const auto [x, y] = stack.back();
    stack.pop_back();
    const int nx[4] = {x + 1, x - 1, x, x};
    const int ny[4] = {y, y, y + 1, y - 1};
    for (int k = 0; k < 4; ++k) {
      if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h) continue;
      const size_t i = static_cast<size_t>(ny[k]) * w + nx[k];
      if (outside[i] || img.Pixel(nx[k], ny[k]) != paper) continue;
      outside[i] = true;
      stack.emplace_back(nx[k], ny[k]);
    }
  }
  return outside;
}

// The picture as palette indices, top row first.
bool DrawSample(const Example& ex, std::vector<uint8_t>& pixels) {
  tarvex::WheelDef def;
  if (!MakeDefinition(ex, def)) return false;
  MonoImage wheel;
  if (!wheel.Resize(kWheelWidth, kWheelWidth)) return false;
  tarvex::TDrawWheel(def).Draw(wheel, kPen);
  const std::vector<bool> outside = Background(wheel, Color::White);

  pixels.assign(static_cast<size_t>(kSide) * kSide, kCyan);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const int wx = kCropLeft + x, wy = kCropTop + y;
      if (wx < 0 || wy < 0 || wx >= kWheelWidth || wy >= kWheelWidth) continue;
      if (outside[static_cast<size_t>(wy) * kWheelWidth + wx]) continue;
      pixels[static_cast<size_t>(y) * kSide + x] =
          wheel.Pixel(wx, wy) == Color::Black ? kBlack : kWhite;
    }
  }
  return true;
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The BMP file of a 144 x 144 indexed picture with 4 or 8 bits per pixel.
std::vector<uint8_t> EncodeIndexed(const std::vector<uint8_t>& pixels, int bits) {
  const uint32_t colours = 1u << bits;
  const uint32_t stride = (static_cast<uint32_t>(kSide) * bits + 31) / 32 * 4;  // [bytes]
  const uint32_t imageBytes = stride * kSide;
  const uint32_t offset = 14 + 40 + colours * 4;
  std::vector<uint8_t> out;
  out.reserve(offset + imageBytes);
  // File header.
  out.push_back('B');
  out.push_back('M');
  Put32(out, offset + imageBytes);  // file size
  Put32(out, 0);                    // reserved
  Put32(out, offset);               // start of the pixel rows
  // Information header.
  Put32(out, 40);         // header size
  Put32(out, kSide);      // width
  Put32(out, kSide);      // height, positive: bottom row first
  Put16(out, 1);          // planes
  Put16(out, bits);       // bits per pixel
  Put32(out, 0);          // no compression
  Put32(out, imageBytes);
  Put32(out, 2835);       // pixels per metre, x
  Put32(out, 2835);       // pixels per metre, y
  Put32(out, colours);    // colour entries used
  Put32(out, 0);          // all of them important
  // Colour table, blue-green-red-zero; the entries past the 16 standard
  // ones are black.
  for (uint32_t i = 0; i < colours; ++i) {
    const auto rgb = i < kVga16.size() ? kVga16[i] : std::array<uint8_t, 3>{0, 0, 0};
    out.insert(out.end(), {rgb[2], rgb[1], rgb[0], 0});
  }
  // Pixel rows, bottom row first, padded with zeros.
  for (int y = kSide - 1; y >= 0; --y) {
    std::vector<uint8_t> row(stride, 0);
    for (int x = 0; x < kSide; ++x) {
      const uint8_t v = pixels[static_cast<size_t>(y) * kSide + x];
      if (bits == 8)
        row[x] = v;
      else
        row[x / 2] |= static_cast<uint8_t>(x % 2 == 0 ? v << 4 : v);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-samples OUTDIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  for (int t = 0; t < tarvex::kWheelTypeCount; ++t) {
    const char* code = tarvex::kWheelTypeCodes[t];
    std::vector<uint8_t> pixels;
    if (!DrawSample(kExamples[t], pixels)) {
      std::fprintf(stderr, "make-samples: the %s example does not draw\n", code);
      return 1;
    }
    const std::vector<uint8_t> file = EncodeIndexed(pixels, t == tarvex::wtIndex ? 8 : 4);
    const std::string path = dir + "/" + code + ".bmp";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "make-samples: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
