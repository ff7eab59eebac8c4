// Helpers shared by the core test suites: scratch folders, whole files,
// little-endian fields of a file, and one-bit images written as text.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "render/MonoImage.h"

namespace tarvex::test {

namespace fs = std::filesystem;

// A fresh folder for one test under the system's temporary folder, removed
// with everything in it afterwards. `tag` names it for a look at /tmp.
class TempDir {
 public:
  explicit TempDir(const std::string& tag = "test") {
    std::string t = (fs::temp_directory_path() / ("tarvex-" + tag + "-XXXXXX")).string();
    if (!mkdtemp(t.data())) throw std::runtime_error("cannot make a scratch folder");
    path = t;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string File(const std::string& name) const { return (path / name).string(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path)) names.push_back(e.path().filename().string());
    return names;
  }
  size_t Entries() const { return Names().size(); }

  fs::path path;
};

// The whole file; empty when it cannot be read.
inline std::string ReadAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}
inline std::vector<uint8_t> ReadBytes(const fs::path& p) {
  const std::string s = ReadAll(p);
  return {s.begin(), s.end()};
}

// Little-endian fields: at a pointer, or at a byte offset of a file's bytes.
inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
inline uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return Le16(b.data() + at); }
inline uint32_t Le32(const std::vector<uint8_t>& b, size_t at) { return Le32(b.data() + at); }
inline uint32_t Le32(const std::string& b, size_t at) {
  return Le32(reinterpret_cast<const uint8_t*>(b.data()) + at);
}

// An image as rows of text, '#' black and '.' white, one line a row.
inline std::string Picture(const MonoImage& img) {
  std::string s;
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) s += img.Pixel(x, y) == Color::Black ? '#' : '.';
    s += '\n';
  }
  return s;
}

// The image the rows draw: as wide as the first row, '#' black.
inline MonoImage FromPicture(const std::vector<std::string>& rows) {
  MonoImage img;
  EXPECT_TRUE(img.Resize(rows.empty() ? 0 : static_cast<int>(rows[0].size()),
                         static_cast<int>(rows.size())));
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x)
      if (rows[y][x] == '#') img.SetPixel(static_cast<int>(x), static_cast<int>(y), Color::Black);
  return img;
}

}  // namespace tarvex::test
