// The one-bit BMP file: header bytes, pixel rows, real readers, and safe
// replacement of the target file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/core/CoreTest.h"
#include "render/BmpWriter.h"
#include "render/MonoImage.h"

namespace fs = std::filesystem;
using tarvex::BmpWriteResult;
using tarvex::Color;
using tarvex::MonoImage;

using tarvex::test::Le16;
using tarvex::test::Le32;
using tarvex::test::ReadBytes;
using tarvex::test::TempDir;

namespace {

// Runs a command, returns its standard output ("" when it could not run).
std::string RunCommand(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    // A non-zero exit status also discards what was printed, so callers can take an empty result
    // as either no output or a failed command.
    if (pclose(p) != 0) out.clear();
  }
  return out;
}

// 33 x 33: a black left column, a black bottom row and a black top-right
// pixel on white; rows of 8 bytes with 31 pad bits.
MonoImage Sample33() {
  MonoImage img;
  // EXPECT rather than ASSERT: a fatal assertion returns without a value and so compiles only in a
  // function returning void.
  EXPECT_TRUE(img.Resize(33, 33));
  for (int i = 0; i < 33; ++i) {
    img.SetPixel(0, i, Color::Black);
    img.SetPixel(i, 32, Color::Black);
  }
  img.SetPixel(32, 0, Color::Black);
  return img;
}

}  // namespace

TEST(Bmp, HeaderFieldsAndSizes) {
  // Rows are padded to whole 4-byte units, and 62 bytes of header (14 + 40 + 8 for two colours)
  // come before them. Side 33: 33 bits need 5 bytes, padded to 8; 8 * 33 = 264; 264 + 62 = 326.
  // Side 1200: 150 bytes become 152. Side 28800: 3600 is already a multiple of 4.
  struct {
    int side;
    uint32_t rowBytes, imageBytes, fileBytes;
  } cases[] = {
      {1200, 152, 182400, 182462},
      {33, 8, 264, 326},
      {1, 4, 4, 66},
      {28800, 3600, 103680000, 103680062},
  };
  for (const auto& c : cases) {
    const auto h = tarvex::BmpHeader(c.side, c.side);
    EXPECT_EQ(h[0], 'B');
    EXPECT_EQ(h[1], 'M');
    EXPECT_EQ(Le32(&h[2]), c.fileBytes) << c.side;   // bfSize
    EXPECT_EQ(Le32(&h[6]), 0u);                      // both reserved fields
    EXPECT_EQ(Le32(&h[10]), 62u);                    // bfOffBits
    EXPECT_EQ(Le32(&h[14]), 40u);                    // biSize
    EXPECT_EQ(Le32(&h[18]), uint32_t(c.side));       // biWidth
    EXPECT_EQ(Le32(&h[22]), uint32_t(c.side));       // biHeight: bottom-up
    EXPECT_EQ(Le16(&h[26]), 1);                      // biPlanes
    EXPECT_EQ(Le16(&h[28]), 1);                      // biBitCount
    EXPECT_EQ(Le32(&h[30]), 0u);                     // BI_RGB
    EXPECT_EQ(Le32(&h[34]), c.imageBytes) << c.side; // biSizeImage
    EXPECT_EQ(Le32(&h[38]), 0u);                     // no physical resolution
    EXPECT_EQ(Le32(&h[42]), 0u);
    EXPECT_EQ(Le32(&h[46]), 2u);                     // biClrUsed
    EXPECT_EQ(Le32(&h[50]), 0u);                     // biClrImportant
    EXPECT_EQ(Le32(&h[54]), 0x00000000u);            // colour 0 black
    EXPECT_EQ(Le32(&h[58]), 0x00FFFFFFu);            // colour 1 white
    MonoImage img;
    // The largest case checks the header alone, so the test never holds its 103,680,000 bytes of
    // pixels.
    if (c.side <= 1200) {
      ASSERT_TRUE(img.Resize(c.side, c.side));
      EXPECT_EQ(img.Stride(), c.rowBytes);
      EXPECT_EQ(tarvex::EncodeBmp(img).size(), c.fileBytes);
    }
  }
}

TEST(Bmp, SmallImageByteForByte) {
  MonoImage img;
  ASSERT_TRUE(img.Resize(10, 2));
  img.SetPixel(0, 0, Color::Black);  // top-left
  img.SetPixel(9, 1, Color::Black);  // bottom-right
  const std::vector<uint8_t> file = tarvex::EncodeBmp(img);
  ASSERT_EQ(file.size(), 62u + 2 * 4);
  // A set bit is white. Bottom row: pixels 0 to 7 give 0xFF, then pixel 8 white and pixel 9 black
  // give binary 10, or 0x80. Top row: black pixel 0 clears the top bit, 0x7F, and white pixels 8
  // and 9 give 0xC0. Two more zero bytes fill each row to 4.
  const std::vector<uint8_t> rows(file.begin() + 62, file.end());
  // Bottom row first, leftmost pixel in the top bit, pad bits zero.
  EXPECT_EQ(rows, (std::vector<uint8_t>{0xFF, 0x80, 0x00, 0x00,    // bottom: pixel 9 black
                                        0x7F, 0xC0, 0x00, 0x00}));  // top: pixel 0 black
}

TEST(Bmp, NormalAndNegativeShareTheHeader) {
  MonoImage a, b;
  ASSERT_TRUE(a.Resize(40, 40));
  ASSERT_TRUE(b.Resize(40, 40));
  b.Fill(Color::Black);
  const auto fa = tarvex::EncodeBmp(a), fb = tarvex::EncodeBmp(b);
  // The 62 bytes include the colour table, so a negative must differ in its pixel bits and not by
  // swapping the two colours.
  EXPECT_TRUE(std::equal(fa.begin(), fa.begin() + 62, fb.begin()));
  EXPECT_NE(fa, fb);
}

TEST(Bmp, RealReadersOpenTheFile) {
  TempDir dir;
  const fs::path file = dir.path / "wheel.bmp";
  std::string reason;
  ASSERT_EQ(tarvex::WriteBmpFile(Sample33(), file.string(), &reason), BmpWriteResult::Ok) << reason;
  EXPECT_EQ(fs::file_size(file), 326u);

  // The import is tried first because python3 may be there without Pillow; "ok" is printed only
  // when it succeeds. A missing reader skips this part and does not fail the test.
  if (access("/usr/bin/python3", X_OK) != 0 ||
      RunCommand("/usr/bin/python3 -c 'import PIL' 2>/dev/null && echo ok") != "ok\n") {
    std::printf("Pillow not found (/usr/bin/python3 with python3-pil): reader check skipped\n");
  } else {
    // The points tell orientation as well as colour: upside down, (20, 32) would come from the
    // white part of the top row, and mirrored, (0, 5) would come from the white right column. (31,
    // 0) is the white neighbour of the black corner.
    const std::string out = RunCommand(
        "/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + file.string() +
        "'); print(im.format, im.size, im.mode, im.getpixel((0, 5)), im.getpixel((5, 5)), "
        "im.getpixel((20, 32)), im.getpixel((32, 0)), im.getpixel((31, 0)))\"");
    // Pillow shows a 1-bit file with a black-white table as mode "1": 0 black, 255 white.
    EXPECT_EQ(out, "BMP (33, 33) 1 0 255 0 0 255\n");
  }

  const std::string id = RunCommand("identify -format '%m %w %h %z %[fx:p{0,5}] %[fx:p{5,5}]' '" +
                             file.string() + "' 2>/dev/null");
  // An empty result alone could also mean that identify rejected the file. Only when the command
  // itself is absent is the check skipped; otherwise the comparison below fails.
  if (id.empty() && RunCommand("command -v identify").empty()) {
    std::printf("ImageMagick identify not found: reader check skipped\n");
  } else {
    EXPECT_EQ(id, "BMP3 33 33 1 0 1");  // BMP3: the 40-byte information header
  }
}

TEST(Bmp, EmptyImageWritesNothing) {
  TempDir dir;
  const fs::path file = dir.path / "empty.bmp";
  MonoImage img;
  ASSERT_TRUE(img.Resize(0, 0));
  std::string reason;
  EXPECT_EQ(tarvex::WriteBmpFile(img, file.string(), &reason), BmpWriteResult::EmptyImage);
  EXPECT_FALSE(fs::exists(file));
  // Counting entries also catches a leftover under a name other than the target's.
  EXPECT_EQ(dir.Entries(), 0u);
}

TEST(Bmp, FailuresLeaveNothingBehind) {
  TempDir dir;
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // cases run.
  std::ofstream(dir.path / "plain") << "x";
  fs::create_directory(dir.path / "folder");
  struct {
    const char* name;
    fs::path target;
  } cases[] = {
      {"missing folder", dir.path / "nowhere" / "w.bmp"},
      {"parent is a file", dir.path / "plain" / "w.bmp"},
      {"target is a folder", dir.path / "folder"},
  };
  for (const auto& c : cases) {
    std::string reason;
    EXPECT_EQ(tarvex::WriteBmpFile(Sample33(), c.target.string(), &reason), BmpWriteResult::Failed)
        << c.name;
    EXPECT_FALSE(reason.empty()) << c.name;
    // The two entries are "plain" and "folder". The folder is shared by the cases, so a leftover
    // from one also fails those after it.
    EXPECT_EQ(dir.Entries(), 2u) << c.name;  // no temporary file left
  }
  EXPECT_TRUE(fs::is_directory(dir.path / "folder"));
  EXPECT_EQ(ReadBytes(dir.path / "plain"), std::vector<uint8_t>{'x'});
}

// A write that fails part-way (here the file-size limit, as a full disk
// would) keeps the earlier file whole and leaves no temporary file.
TEST(Bmp, FailedWriteKeepsTheOldFile) {
  TempDir dir;
  const fs::path file = dir.path / "wheel.bmp";
  std::string reason;
  ASSERT_EQ(tarvex::WriteBmpFile(Sample33(), file.string(), &reason), BmpWriteResult::Ok);
  const std::vector<uint8_t> before = ReadBytes(file);

  MonoImage big;
  // Rows of 250 bytes padded to 252 make 504,062 bytes, far over the 4096-byte limit set below.
  ASSERT_TRUE(big.Resize(2000, 2000));
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  // By default SIGXFSZ ends the process; when it is ignored, the write past the limit fails with
  // EFBIG instead.
  sigaction(SIGXFSZ, &ignore, &old);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit drops. Lowering the hard one could not be undone without privileges.
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  // The limit covers the whole process, so the result is only stored here and checked once the
  // limit and then the signal action are restored.
  const BmpWriteResult r = tarvex::WriteBmpFile(big, file.string(), &reason);
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &old, nullptr);

  EXPECT_EQ(r, BmpWriteResult::Failed);
  EXPECT_EQ(reason, std::strerror(EFBIG));
  EXPECT_EQ(ReadBytes(file), before);
  EXPECT_EQ(dir.Entries(), 1u);
}

TEST(Bmp, ReplacingKeepsModeAndLinks) {
  TempDir dir;
  const fs::path file = dir.path / "wheel.bmp", link = dir.path / "link.bmp";
  std::string reason;
  // A fixed mask makes the expected mode independent of the caller's environment: 0666 without the
  // bits of 022 is 0644.
  const mode_t old = umask(022);
  ASSERT_EQ(tarvex::WriteBmpFile(Sample33(), file.string(), &reason), BmpWriteResult::Ok);
  umask(old);
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);  // a new file: 0666 less the umask

  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  // The link holds just the file name, which resolves against the link's own folder.
  fs::create_symlink(file.filename(), link);
  MonoImage other;
  ASSERT_TRUE(other.Resize(8, 8));
  ASSERT_EQ(tarvex::WriteBmpFile(other, link.string(), &reason), BmpWriteResult::Ok) << reason;
  // is_symlink looks at the link itself, so a regular file put in its place would fail here.
  EXPECT_TRUE(fs::is_symlink(link));
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // One byte per row padded to 4, times 8 rows, gives 94 bytes against the earlier 326: the new
  // image reached the file behind the link.
  EXPECT_EQ(fs::file_size(file), 62u + 8 * 4);
}
