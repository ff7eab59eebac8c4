// The committed sample pictures are exactly what make-samples draws, and
// they have the agreed file format.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/core/CoreTest.h"
#include "wheel/WheelDef.h"

namespace fs = std::filesystem;

using tarvex::test::Le16;
using tarvex::test::Le32;
using tarvex::test::ReadBytes;

namespace {


fs::path SampleDir() { return fs::path(TARVEX_SOURCE_DIR) / "resources" / "samples"; }

// The colour (0xRRGGBB) of picture pixel (x, y), y = 0 the top row.
uint32_t PixelColour(const std::vector<uint8_t>& f, int x, int y) {
  const uint32_t bits = Le16(f, 28), offset = Le32(f, 10);
  const uint32_t stride = (144 * bits + 31) / 32 * 4;
  const uint8_t byte = f[offset + (143 - y) * stride + x * bits / 8];
  const uint32_t index = bits == 8 ? byte : (x % 2 == 0 ? byte >> 4 : byte & 15);
  const size_t entry = 14 + 40 + index * 4;
  return f[entry + 2] << 16 | f[entry + 1] << 8 | f[entry];
}

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kCyan = 0x00FFFF;

}  // namespace

TEST(SamplePictures, CommittedFilesAreWhatTheGeneratorDraws) {
  const fs::path out = fs::temp_directory_path() / ("tarvex-samples-" + std::to_string(::getpid()));
  fs::create_directories(out);
  const std::string cmd = std::string("\"") + TARVEX_SAMPLES_EXE + "\" \"" + out.string() + "\"";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  for (const char* code : tarvex::kWheelTypeCodes) {
    SCOPED_TRACE(code);
    const auto fresh = ReadBytes(out / (std::string(code) + ".bmp"));
    const auto committed = ReadBytes(SampleDir() / (std::string(code) + ".bmp"));
    ASSERT_FALSE(fresh.empty());
    // On a difference, regenerate with: cmake --build build --target samples
    EXPECT_TRUE(fresh == committed) << "resources/samples is out of date";
  }
  fs::remove_all(out);
}

TEST(SamplePictures, FormatAndContent) {
  for (int t = 0; t < tarvex::kWheelTypeCount; ++t) {
    const std::string code = tarvex::kWheelTypeCodes[t];
    SCOPED_TRACE(code);
    const auto f = ReadBytes(SampleDir() / (code + ".bmp"));
    const bool idx = t == tarvex::wtIndex;
    const uint32_t dibSize = idx ? 21800 : 10472;  // the resource, without the file header
    ASSERT_EQ(f.size(), 14 + dibSize);
    EXPECT_EQ(f[0], 'B');
    EXPECT_EQ(f[1], 'M');
    EXPECT_EQ(Le32(f, 2), f.size());
    EXPECT_EQ(Le32(f, 10), 14u + 40u + (idx ? 256u : 16u) * 4u);
    EXPECT_EQ(Le32(f, 14), 40u);   // information header
    EXPECT_EQ(static_cast<int32_t>(Le32(f, 18)), 144);   // width
    EXPECT_EQ(static_cast<int32_t>(Le32(f, 22)), 144);   // height, positive: bottom-up
    EXPECT_EQ(Le16(f, 26), 1u);    // planes
    EXPECT_EQ(Le16(f, 28), idx ? 8u : 4u);
    EXPECT_EQ(Le32(f, 30), 0u);    // uncompressed
    EXPECT_EQ(static_cast<int32_t>(Le32(f, 38)), 2835);
    EXPECT_EQ(static_cast<int32_t>(Le32(f, 42)), 2835);
    const uint32_t used = Le32(f, 46);
    EXPECT_TRUE(used == 0 || used == (idx ? 256u : 16u)) << used;

    // Black and white cells on cyan, and nothing else.
    std::set<uint32_t> colours;
    for (int y = 0; y < 144; ++y)
      for (int x = 0; x < 144; ++x) colours.insert(PixelColour(f, x, y));
    EXPECT_EQ(colours, (std::set<uint32_t>{kBlack, kWhite, kCyan}));
    // The upper-right quarter: background beyond the rim at the top-right
    // corner, the hole at the bottom-left, the cross-hair through it.
    EXPECT_EQ(PixelColour(f, 143, 0), kCyan);
    EXPECT_EQ(PixelColour(f, 0, 0), kCyan);
    EXPECT_EQ(PixelColour(f, 143, 143), kCyan);
    EXPECT_EQ(PixelColour(f, 2, 141), kWhite);   // inside the hole
    EXPECT_EQ(PixelColour(f, 8, 120), kBlack);   // vertical bar of the cross-hair
    EXPECT_EQ(PixelColour(f, 25, 135), kBlack);  // horizontal bar
  }
}

// A real BMP reader takes every picture as 144 x 144 with a palette.
TEST(SamplePictures, PillowReadsThem) {
  if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0)
    GTEST_SKIP() << "Debian's python3-pil is not installed";
  const std::string script =
      "import sys\n"
      "from PIL import Image\n"
      "for p in sys.argv[1:]:\n"
      "    im = Image.open(p)\n"
      "    assert im.size == (144, 144) and im.mode == 'P', (p, im.size, im.mode)\n"
      "    cols = {c for _, c in im.convert('RGB').getcolors(256)}\n"
      "    assert cols == {(0, 0, 0), (255, 255, 255), (0, 255, 255)}, (p, cols)\n";
  std::string cmd = "/usr/bin/python3 -c \"" + script + "\"";
  for (const char* code : tarvex::kWheelTypeCodes)
    cmd += " \"" + (SampleDir() / (std::string(code) + ".bmp")).string() + "\"";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}
