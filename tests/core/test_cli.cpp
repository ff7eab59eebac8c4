// The headless renderer as a whole process: exit statuses, stderr texts and
// the files it writes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render/MonoImage.h"
#include "render/Reduce.h"
#include "tests/core/CoreTest.h"

using tarvex::test::Le32;
using tarvex::test::ReadAll;
using tarvex::test::TempDir;

namespace {

// What one run of the renderer left behind. RunRender fills it once the process has ended, so out
// and err are complete. A status of -1 means the process did not exit by itself, for example
// because a signal killed it; no test expects that value.
struct RunResult {
  int status = -1;
  std::string out, err;
};

// Runs the renderer as a child process and returns its exit status and both output streams. The
// streams go to two files in dir rather than pipes, so a long output cannot block the child while
// the parent waits. Each call truncates the same two files, so a test must not use stdout.txt or
// stderr.txt for its own output; earlier results stay valid because they hold the text itself.
RunResult RunRender(const std::vector<std::string>& args, const TempDir& dir) {
  const std::string outPath = dir.File("stdout.txt"), errPath = dir.File("stderr.txt");
  RunResult r;
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Descriptors 1 and 2 stay open across execv, so the renderer's standard output and error land
    // in the files without its taking part.
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv;
    std::string exe = TARVEX_RENDER_EXE;
    argv.push_back(exe.data());
    // execv wants a null-terminated array of writable char pointers, while args is const, so the
    // child points into its own copy. The copy must be complete before the pointers are taken and
    // must not change size afterwards, or they would dangle.
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    // Reached only when execv fails. _exit ends the child without running the test program's exit
    // handlers or flushing its inherited stdio buffers a second time. A renderer that could not be
    // started thus shows up as status 127, which no test expects.
    _exit(127);
  }
  int status = 0;
  // The wait has to come before the files are read, since the child may still be writing until it
  // ends.
  waitpid(pid, &status, 0);
  // WEXITSTATUS means something only after a normal exit, so a crash is mapped to -1 instead of a
  // number that could pass for a real exit status.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadAll(outPath);
  r.err = ReadAll(errPath);
  return r;
}

// The tail of a usage error: it ends the message line and adds the hint. The expected texts with
// status 1 carry it, while those with status 2 or 3 end in a plain newline, so the tables also
// check which kind of error gets the hint.
const std::string kTry = "\nTry 'tarvex-render --help'.\n";

// One run that must be refused, with the exact status and the whole of stderr. Three tests share
// the type, but only ExitStatusAndReport replaces "OUT"; the others put a real path in args or
// append one.
struct CliCase {
  const char* name;
  std::vector<std::string> args;  // "OUT" stands for the output file
  int status;
  std::string err;
};

// Checks that bad input is refused with the right status: 1 for a command line that cannot be
// accepted, 2 for entries that are not valid, 3 when there is nothing to write. Stderr is compared
// in full, so any change of wording in the renderer has to be made here too.
TEST(TarvexRender, ExitStatusAndReport) {
  TempDir dir;
  const std::string out = dir.File("wheel.bmp");
  // Some rows hold two faults to pin the order of the checks. TooLargeBeforeCount has 12001 * 2.4
  // = 28802.4 pixels and also nine tracks, and expects the size report. CountNotANumber gives a
  // two-track wheel a second -r, a usage error in RowTwoOfQuad, yet expects the report on the
  // count with status 2.
  const CliCase cases[] = {
      // Usage errors.
      {"NoOutput", {"-r", "4"}, 1, "tarvex-render: no output file given (-o FILE)" + kTry},
      {"UnknownOption", {"--bogus", "-o", "OUT"}, 1, "tarvex-render: unknown option '--bogus'" + kTry},
      {"StrayArgument", {"wheel.bmp"}, 1, "tarvex-render: unexpected argument 'wheel.bmp'" + kTry},
      {"MissingValue", {"-o", "OUT", "--od"}, 1, "tarvex-render: option '--od' needs a value" + kTry},
      {"MissingOutput", {"-o"}, 1, "tarvex-render: option '-o' needs a value" + kTry},
      {"FlagWithValue", {"--ccw=1", "-o", "OUT"}, 1,
       "tarvex-render: option '--ccw' takes no value" + kTry},
      {"BadType", {"-t", "XYZ", "-o", "OUT"}, 1,
       "tarvex-render: bad wheel type 'XYZ' (0..6 or UNC IDX TWO TWI GRA BIN CUS)" + kTry},
      {"TypeSeven", {"-t", "7", "-o", "OUT"}, 1,
       "tarvex-render: bad wheel type '7' (0..6 or UNC IDX TWO TWI GRA BIN CUS)" + kTry},
      {"NoCodeZero", {"--no-code", "0", "-o", "OUT"}, 1,
       "tarvex-render: --no-code takes a track row from 1 to 8, not '0'" + kTry},
      {"NoCodeNine", {"--no-code", "9", "-o", "OUT"}, 1,
       "tarvex-render: --no-code takes a track row from 1 to 8, not '9'" + kTry},
      {"NineRows", {"-r", "1", "-r", "1", "-r", "1", "-r", "1", "-r", "1", "-r", "1", "-r", "1",
                    "-r", "1", "-r", "1", "-o", "OUT"}, 1,
       "tarvex-render: more than 8 track rows given" + kTry},
      {"ThreadsZero", {"--threads", "0", "-o", "OUT"}, 1,
       "tarvex-render: --threads takes a whole number from 1 to 256, not '0'" + kTry},
      {"ThreadsTooMany", {"--threads=257", "-o", "OUT"}, 1,
       "tarvex-render: --threads takes a whole number from 1 to 256, not '257'" + kTry},
      {"ThreadsNotANumber", {"--threads", "two", "-o", "OUT"}, 1,
       "tarvex-render: --threads takes a whole number from 1 to 256, not 'two'" + kTry},
      {"ThreadsMissing", {"-o", "OUT", "--threads"}, 1,
       "tarvex-render: option '--threads' needs a value" + kTry},
      // Rows the window does not offer.
      {"NoCodeOnRowOne", {"-n", "2", "-r", "4", "-r", "4", "--no-code", "1", "-o", "OUT"}, 1,
       "tarvex-render: track row 1 of a \"Unencoded\" wheel cannot be marked \"No Code\"" + kTry},
      {"NoCodeOnBlankRow", {"-t", "TWO", "-n", "3", "-r", "4", "--no-code", "3", "-o", "OUT"}, 1,
       "tarvex-render: track row 3 of a \"Two Track Quadrature\" wheel cannot be marked \"No Code\"" +
           kTry},
      {"NoCodeBeyondCount", {"-n", "2", "-r", "4", "--no-code", "3", "-o", "OUT"}, 1,
       "tarvex-render: --no-code for track row 3, but the wheel has only 2 track rows" + kTry},
      {"RowBeyondCount", {"-r", "4", "-r", "4", "-o", "OUT"}, 1,
       "tarvex-render: -r for track row 2, but the wheel has only 1 track row" + kTry},
      {"RowTwoOfQuad", {"-t", "two", "-r", "4", "-r", "5", "-o", "OUT"}, 1,
       "tarvex-render: track row 2 of a \"Two Track Quadrature\" wheel takes no entry (-r)" + kTry},
      {"RowOfGray", {"-t", "GRA", "-n", "3", "-r", "8", "-o", "OUT"}, 1,
       "tarvex-render: track row 1 of a \"Absolute Postion Gray Code\" wheel takes no entry (-r)" +
           kTry},
      // Invalid entries: the window's report.
      {"OuterPointOne", {"--od", "0.1", "-r", "4", "-o", "OUT"}, 2, "outer diameter:  > 0.1\n"},
      {"OuterComma", {"--od", "2,0", "-r", "4", "-o", "OUT"}, 2, "outer diameter:  > 0.1\n"},
      {"OuterHuge", {"--od=1e39", "-r", "4", "-o", "OUT"}, 2, "outer diameter:  > 0.1\n"},
      {"InnerEmpty", {"--id", "", "-r", "4", "-o", "OUT"}, 2, "inner diameter:  > 0.1\n"},
      {"EqualDiameters", {"--od", "2", "--id", "2", "-o", "OUT"}, 2, "OD must be greater than ID\n"},
      {"ZeroPpi", {"--ppi", "0", "-o", "OUT"}, 2, "pixels per inch:  > 0\n"},
      {"TooLargeBeforeCount", {"--ppi", "12001", "--od", "2.4", "-n", "9", "-o", "OUT"}, 2,
       "Too large!  Reduce OD or Pixels per inch.\n"},
      {"NineTracks", {"-n", "9", "-r", "4", "-o", "OUT"}, 2, "track count: 1 to 8\n"},
      {"CountNotANumber", {"-n", "x", "-t", "TWO", "-r", "4", "-r", "4", "-o", "OUT"}, 2,
       "track count: 1 to 8\n"},
      {"NoRowEntry", {"-o", "OUT"}, 2, "Missing or invalid track data\n"},
      {"ZeroCells", {"-r", "0", "-o", "OUT"}, 2, "Missing or invalid track data\n"},
      {"HugeCount", {"-t", "TWI", "-r", "2000000000", "-o", "OUT"}, 2,
       "Missing or invalid track data\n"},
      {"CustomNotBinary", {"-t", "CUS", "-r", "1021", "-o", "OUT"}, 2,
       "Missing or invalid track data\n"},
      {"CustomTooLong", {"-t", "CUS", "-r", std::string(100001, '1'), "-o", "OUT"}, 2,
       "Missing or invalid track data\n"},
      // Nothing to write.
      {"EmptyImage", {"--od", "0.11", "--id", "0.105", "--ppi", "4", "-r", "1", "-o", "OUT"}, 3,
       "The image is empty (0 x 0 pixels); nothing was written.\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    // Only an argument that is exactly "OUT" is replaced, so the placeholder does not work inside
    // a form such as --output=OUT.
    for (auto& a : args)
      if (a == "OUT") a = out;
    const RunResult r = RunRender(args, dir);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    struct stat st;
    // stat must fail, which shows that no file exists. The cases share one output path, so a file
    // written by one case makes the later ones fail as well; the first failure is the one to look
    // at.
    EXPECT_NE(stat(out.c_str(), &st), 0) << c.name << ": a file was written";
  }
}

// One run that must succeed. side is the expected width and height in pixels, and the size of the
// file is worked out from it.
struct WrittenCase {
  const char* name;
  std::vector<std::string> args;
  uint32_t side;
};

TEST(TarvexRender, WritesTheImage) {
  TempDir dir;
  // A full-size side is the outer diameter times the pixels per inch: Custom gives 1.0 * 33 = 33,
  // and 600 at 300 ppi shows a default diameter of 2 inches. OnePixel gives 0.11 * 9 = 0.99 and
  // expects 1 pixel, while EmptyImage above, with 0.11 * 4 = 0.44, expects none. The two previews
  // are 144 whatever the other entries are.
  const WrittenCase cases[] = {
      {"Defaults", {"-r", "4"}, 2400},
      {"Preview", {"-r", "4", "--preview"}, 144},
      {"NegativePreview", {"-t", "gra", "-n", "8", "--negative", "--preview"}, 144},
      {"RaisedCount", {"-t", "TWI", "-n", "1", "-r", "3", "--ppi", "300"}, 600},
      {"BinaryCcw", {"-t", "5", "-n", "3", "--ccw", "--ppi", "300"}, 600},
      {"MarkedRowIgnoresItsText",
       {"-n", "3", "-r", "100", "-r", "junk", "-r", "36", "--no-code", "2", "--ppi=300"}, 600},
      {"Custom", {"-t", "cus", "-n", "2", "-r", "1100", "-r", "10", "--od", "1.0", "--ppi", "33"}, 33},
      {"OnePixel", {"--od", "0.11", "--id", "0.105", "--ppi", "9", "-r", "1"}, 1},
  };
  for (const auto& c : cases) {
    const std::string out = dir.File(std::string(c.name) + ".bmp");
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", out});
    const RunResult r = RunRender(args, dir);
    // Fatal, because the checks below need a written file; it ends the whole test, so the cases
    // after a failing one are not run.
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    // Only the wheel report's warnings (odd counts, cells too small for the
    // resolution), which leave the exit status alone.
    if (std::string(c.name) == "Defaults") EXPECT_EQ(r.err, "");
    else EXPECT_TRUE(r.err.empty() || r.err.rfind("warning: ", 0) == 0) << c.name << ": " << r.err;
    const std::string bmp = ReadAll(out);
    // Bytes per row at one bit a pixel, with rows padded to a multiple of four bytes as BMP
    // requires. A side of 33 gives (33 + 31) / 32 * 4 = 8 bytes, a side of 144 gives 20 and a side
    // of 2400 gives 300.
    const uint64_t stride = (uint64_t{c.side} + 31) / 32 * 4;
    // The 62 bytes are the 14-byte file header, the 40-byte info header and two palette entries of
    // 4 bytes. Custom is therefore 62 + 8 * 33 = 326 bytes. The check is fatal so that the fixed
    // offsets read below lie inside the string.
    ASSERT_EQ(bmp.size(), 62 + stride * c.side) << c.name;
    EXPECT_EQ(bmp.substr(0, 2), "BM") << c.name;
    EXPECT_EQ(Le32(bmp, 18), c.side) << c.name;  // width
    EXPECT_EQ(Le32(bmp, 22), c.side) << c.name;  // height
    // The field is 16 bits wide and little-endian; its low byte is enough to tell a one-bit image
    // from the other depths.
    EXPECT_EQ(uint8_t(bmp[28]), 1) << c.name;    // bits per pixel
  }
}

// The folder in the path is not created, so the output file cannot be opened. The run must end
// with status 3 and name both the file and the cause.
TEST(TarvexRender, WriteFailureKeepsTheReason) {
  TempDir dir;
  const std::string out = dir.File("missing-folder/wheel.bmp");
  const RunResult r = RunRender({"-r", "4", "--preview", "-o", out}, dir);
  EXPECT_EQ(r.status, 3);
  const std::string prefix = "tarvex-render: cannot write '" + out + "': ";
  EXPECT_EQ(r.err.substr(0, prefix.size()), prefix);
  // The wording of the cause is left open. The extra 1 allows for the closing newline, so a
  // message that stops right after the colon fails.
  EXPECT_GT(r.err.size(), prefix.size() + 1) << "no reason given";
}

// Help is a success: it goes to standard output and leaves stderr empty. The listed lines must
// appear letter for letter, spacing included, but may stand anywhere, so options can be added
// without touching this test.
TEST(TarvexRender, HelpShowsTheInterface) {
  TempDir dir;
  const RunResult r = RunRender({"--help"}, dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  for (const char* line : {
           "tarvex-render [options] -o FILE\n",
           "  -t, --type TYPE      0..6 or UNC IDX TWO TWI GRA BIN CUS, any case (default 0)\n",
           "  -r, --row TEXT       the entry of the next track row, row 1 first; repeat per row\n",
           "      --no-code ROW    mark track row ROW (1..8) as \"No Code\"; repeatable\n",
           "  -o, --output FILE    the BMP file to write; - for standard output\n",
           "      --threads N      draw on at most N threads, 1 to 256 (default: up to 4,\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line;
}

}  // namespace

namespace {

// The thread count changes how the work is shared, never the image: a
// wheel large enough for the threads (its strokes, mend and fills shared
// out) is the same file on one thread, the default and more threads than
// the machine has.
TEST(TarvexRender, TheThreadCountLeavesTheImage) {
  TempDir dir;
  const std::vector<std::vector<std::string>> wheels = {
      {"-t", "GRA", "-n", "8"},
      {"-n", "8", "-r", "4096", "-r", "4096", "-r", "4096", "-r", "4096", "-r", "4096", "-r",
       "4096", "-r", "4096", "-r", "4096"},
  };
  for (const auto& wheel : wheels) {
    std::string first;
    // The empty string stands for a run without --threads, which uses the default. It comes first,
    // so its image is the one the runs on 1, 2 and 32 threads are compared with.
    for (const char* threads : {"", "1", "2", "32"}) {
      std::vector<std::string> args = wheel;
      args.insert(args.end(), {"--od", "2.4", "--ppi", "2000", "-o", dir.File("threads.bmp")});
      if (*threads) args.insert(args.end(), {"--threads", threads});
      const RunResult r = RunRender(args, dir);
      ASSERT_EQ(r.status, 0) << r.err;
      const std::string bmp = ReadAll(dir.File("threads.bmp"));
      // The side is 2.4 * 2000 = 4800 pixels, and 4800 / 8 = 600 bytes a row is already a multiple
      // of four, so there is no padding. The check also guarantees that bmp is not empty, which
      // the next line relies on to set first just once per wheel.
      ASSERT_EQ(bmp.size(), 62u + 600 * 4800);
      if (first.empty()) first = bmp;
      // Compared inside EXPECT_TRUE so that a mismatch does not print two files of nearly 3 MB.
      EXPECT_TRUE(bmp == first) << wheel[1] << " on " << threads << " threads";
    }
  }
}

// The entries that only change the drawing must reach it: a negative is the
// exact inverse of the normal image, and the direction turns the absolute
// types only.
TEST(TarvexRender, FlagsReachTheDrawing) {
  TempDir dir;
  // Draws one wheel at 300 ppi and returns the bytes of the file. Each call writes the same path,
  // so callers keep the returned string and not the file. The status check is EXPECT because
  // gtest's ASSERT macros cannot be used in a function that returns a value.
  auto draw = [&](std::vector<std::string> args) {
    const std::string out = dir.File("flags.bmp");
    args.insert(args.end(), {"--ppi", "300", "-o", out});  // 600 x 600, rows of 75 bytes + 1 pad
    const RunResult r = RunRender(args, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadAll(out);
  };
  const std::string normal = draw({"-t", "BIN", "-n", "3"});
  const std::string negative = draw({"-t", "BIN", "-n", "3", "--negative"});
  ASSERT_EQ(normal.size(), 62u + 76 * 600);
  ASSERT_EQ(negative.size(), normal.size());
  // The headers, palette included, must be the same, so the negative has to come from the pixel
  // bits and not from swapped palette colours.
  EXPECT_EQ(normal.substr(0, 62), negative.substr(0, 62));
  for (size_t row = 0; row < 600; ++row)
    for (size_t b = 0; b < 76; ++b) {
      const size_t at = 62 + row * 76 + b;
      // Bytes 0 to 74 of a row hold the 600 pixels and must be inverted; byte 75 is padding and
      // must stay 0 in the negative too. The outer cast is needed because ~ works on int: for 0x0F
      // it gives a negative number, and only the cast brings it back to 0xF0.
      const uint8_t expected = b < 75 ? uint8_t(~uint8_t(normal[at])) : 0;
      ASSERT_EQ(uint8_t(negative[at]), expected) << "row " << row << " byte " << b;
    }

  // The direction must change a binary wheel, while the same flag on a wheel of the default type,
  // checked below, must leave the file identical byte for byte.
  EXPECT_NE(draw({"-t", "BIN", "-n", "3", "--ccw"}), normal);
  const std::string unencoded = draw({"-r", "5"});
  EXPECT_EQ(draw({"-r", "5", "--ccw"}), unencoded);
}

}  // namespace

namespace {

// The vector files: the output's name or --format picks the format, the new
// options are checked, and nothing is written when they are wrong.
TEST(TarvexRender, VectorOptionErrors) {
  TempDir dir;
  const std::string svg = dir.File("wheel.svg"), pdf = dir.File("wheel.pdf");
  // Common arguments placed before those of the case, where a later option replaces an earlier
  // one: PageBeyondPdf overrides --od 1 with 201. The ring is (1 - 0.3) / 2 = 0.35 inch = 8.89 mm
  // wide, which is why a line of 8.9 mm is just too wide.
  const std::vector<std::string> wheel = {"-t", "GRA", "-n", "3", "--od", "1", "--id", "0.3"};
  // Malformed or misplaced options expect status 1. Status 2 is for values that are well formed
  // but do not work with this wheel, such as a bias that leaves no run of cells, or a 9-inch wheel
  // (228.6 mm) on A4 paper 210 mm wide.
  const CliCase cases[] = {
      {"LineNotANumber", {"--line", "0.1mm", "-o", svg}, 1,
       "tarvex-render: --line takes a width in mm of 0 or more, not '0.1mm'" + kTry},
      {"NegativeLine", {"--line=-0.1", "-o", svg}, 1,
       "tarvex-render: --line takes a width in mm of 0 or more, not '-0.1'" + kTry},
      {"BiasNotANumber", {"--bias", "x", "-o", svg}, 1,
       "tarvex-render: --bias takes a distance in mm, not 'x'" + kTry},
      {"BiasInfinite", {"--bias", "1e999", "-o", svg}, 1,
       "tarvex-render: --bias takes a distance in mm, not '1e999'" + kTry},
      {"EmptyBias", {"--bias=", "-o", svg}, 1, "tarvex-render: option '--bias' needs a value" + kTry},
      {"UnknownFormat", {"--format", "tiff", "-o", svg}, 1,
       "tarvex-render: --format takes svg, pdf, dxf, gerber or bmp, not 'tiff'" + kTry},
      {"UnknownPaper", {"--paper", "a5", "-o", pdf}, 1,
       "tarvex-render: --paper takes a4, letter or fit, not 'a5'" + kTry},
      {"PaperForSvg", {"--paper", "a4", "-o", svg}, 1,
       "tarvex-render: --paper applies to PDF files only" + kTry},
      {"LineForBmp", {"--line", "0.1", "-o", dir.File("wheel.bmp")}, 1,
       "tarvex-render: --line applies to vector files only (.svg, .pdf, .dxf, .gbr or --format)" +
           kTry},
      {"PreviewAsVector", {"--preview", "--format", "svg", "-o", svg}, 1,
       "tarvex-render: --preview writes the BMP thumbnail; it takes no vector format" + kTry},
      {"BiasClosesEverything", {"--bias", "-10", "-o", svg}, 2,
       "tarvex-render: the bias of -10 mm closes every run of filled cells; nothing was "
       "written\n"},
      {"BiasFillsEverything", {"--bias", "20", "-o", svg}, 2,
       "tarvex-render: the bias of 20 mm fills every open cell; the wheel would carry no code; "
       "nothing was written\n"},
      {"WheelLargerThanPaper", {"--od", "9", "--ppi", "10", "--paper", "A4", "-o", pdf}, 2,
       "tarvex-render: no PDF file: the wheel does not fit on the paper\n"},
      {"PageBeyondPdf", {"--od", "201", "--ppi", "1", "-o", pdf}, 2,
       "tarvex-render: no PDF file: a PDF page is at most 200 inches (5080 mm) across\n"},
      {"LineWiderThanTheWheel", {"--line", "8.9", "-o", svg}, 2,
       "tarvex-render: a line of 8.9 mm is wider than the wheel's ring of 8.89 mm from the hole "
       "to the outer edge; nothing was written\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = wheel;
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = RunRender(args, dir);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    // The cases name different outputs, so all three are looked for after each run; that also
    // catches a file written in another format's place.
    for (const std::string& f : {svg, pdf, dir.File("wheel.bmp")}) {
      struct stat st;
      EXPECT_NE(stat(f.c_str(), &st), 0) << c.name << ": " << f << " was written";
    }
  }
}

TEST(TarvexRender, VectorFileByNameOrFormat) {
  TempDir dir;
  // One successful run: the name of the output and the bytes it must start with, which tell the
  // formats apart. The rows show that the extension is matched in any case and that --format wins
  // over it, so a.bmp can hold Gerber data and b.svg a bitmap.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string file, starts;
  } cases[] = {
      {"SvgAnyCase", {}, "a.SVG", "<?xml"},
      {"Pdf", {"--paper", "letter"}, "a.Pdf", "%PDF-"},
      {"Dxf", {"--line", "0"}, "a.dxf", "999\n"},
      {"Gerber", {"--bias", "0.01"}, "a.gbr", "%TF.GenerationSoftware"},
      {"FormatOverName", {"--format", "gerber"}, "a.bmp", "%TF.GenerationSoftware"},
      {"BmpOverName", {"--format", "BMP"}, "b.svg", "BM"},
      // No image is drawn, so the image-side limit does not apply.
      {"BeyondTheImageLimit", {"--ppi", "12001", "--od", "2.4"}, "big.svg", "<?xml"},
  };
  for (const Case& c : cases) {
    const std::string out = dir.File(c.file);
    std::vector<std::string> args = {"-t", "BIN", "-n", "3"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"-o", out});
    const RunResult r = RunRender(args, dir);
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    EXPECT_EQ(r.err, "") << c.name;
    // Only the opening bytes are compared, so the rest of each format may change freely. An empty
    // file fails, as its prefix is shorter than the expected one.
    EXPECT_EQ(ReadAll(out).substr(0, c.starts.size()), c.starts) << c.name;
  }
  // The BMP keeps its limit.
  const RunResult big = RunRender({"--ppi", "12001", "--od", "2.4", "-r", "4", "-o",
                                   dir.File("big.bmp")}, dir);
  EXPECT_EQ(big.status, 2);
  EXPECT_EQ(big.err, "Too large!  Reduce OD or Pixels per inch.\n");
}

// A bias that closes some runs but not all: the file is written and each
// closed run reported.
TEST(TarvexRender, ClosedRunsAreReported) {
  TempDir dir;
  const std::string out = dir.File("w.dxf");
  // Track 1: a one-cell run (closed by the bias) and a ten-cell run (kept).
  const RunResult r = RunRender({"-t", "CUS", "-r", "1000" + std::string(10, '1') + "0000000000",
                                 "--od", "1", "--id", "0.5", "--bias", "-0.9", "-o", out},
                                dir);
  EXPECT_EQ(r.status, 0) << r.err;
  // Closing only some of the runs is a report and not a failure, so the status stays 0;
  // BiasClosesEverything above is the case that ends with 2. The text is in the singular here,
  // unlike the lists of runs further down.
  EXPECT_EQ(r.err, "tarvex-render: track 1: the bias closes cell 1; it is left out\n");
  const std::string dxf = ReadAll(out);
  size_t polylines = 0;
  // Counts the filled outlines by searching for the entity name followed by group code 8, the DXF
  // code for a layer, and the layer's name. The next search starts one character on so that it
  // does not find the same place again. One match means that the ten-cell run was drawn and the
  // closed one was not.
  for (size_t at = dxf.find("POLYLINE\n8\nFILLED_CELLS"); at != std::string::npos;
       at = dxf.find("POLYLINE\n8\nFILLED_CELLS", at + 1))
    ++polylines;
  EXPECT_EQ(polylines, 1u);

  // Many runs: one line a track, the first runs by their cells; the open
  // cells a positive bias fills likewise.
  const std::string gray = dir.File("g.svg");
  // The closed runs repeat every 4 cells (2 to 3, 6 to 7), so 256 cells hold 64 of them: four are
  // named and 60 counted. The open gaps number 64 as well; the last one joins cell 256 to cell 1
  // and is among the 60. A bias of 0.7 lies between the two limits given below, so track 2 must
  // not be reported.
  struct Case {
    const char* bias;
    std::string err;
  } many[] = {
      // 256 cells on track 1, whose 2-cell runs and gaps close at 0.57 mm;
      // track 2's 4-cell ones at 1.01 mm.
      {"-0.7", "tarvex-render: track 1: the bias closes cells 2 to 3, 6 to 7, 10 to 11, 14 to "
               "15 and 60 more runs; they are left out\n"},
      {"0.7", "tarvex-render: track 1: the bias fills the open cells 4 to 5, 8 to 9, 12 to 13, "
              "16 to 17 and 60 more runs; they are ink now\n"},
  };
  for (const Case& c : many) {
    const RunResult g = RunRender({"-t", "GRA", "-n", "8", "--bias", c.bias, "-o", gray}, dir);
    EXPECT_EQ(g.status, 0) << c.bias;
    EXPECT_EQ(g.err, c.err) << c.bias;
  }
}

// The same promise as for the bitmap, checked for a vector format: status 3, the path, and a cause
// after the colon.
TEST(TarvexRender, VectorWriteFailureKeepsTheReason) {
  TempDir dir;
  const std::string out = dir.File("missing-folder/wheel.pdf");
  const RunResult r = RunRender({"-r", "4", "-o", out}, dir);
  EXPECT_EQ(r.status, 3);
  const std::string prefix = "tarvex-render: cannot write '" + out + "': ";
  EXPECT_EQ(r.err.substr(0, prefix.size()), prefix);
  EXPECT_GT(r.err.size(), prefix.size() + 1) << "no reason given";
}

}  // namespace

namespace {

// Designs on the command line: --save-design writes the entries, --design
// reads them back, and options beside it override single entries.
TEST(TarvexRender, DesignsCarryTheEntries) {
  TempDir dir;
  const std::string design = dir.File("d.tarvex");
  // Draws to a file of the given name and returns its bytes. Separate names keep the outputs of
  // one comparison apart.
  auto render = [&](std::vector<std::string> args, const std::string& name) {
    const std::string out = dir.File(name);
    args.insert(args.end(), {"-o", out});
    const RunResult r = RunRender(args, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadAll(out);
  };
  // One wheel for each of the seven types, the first by default. Between them they cover the
  // entries a design must carry: count, rows, marked rows, diameters, direction and negative. The
  // last wheel has an empty second row, which must keep its place so that "10" comes back as row
  // 3.
  const std::vector<std::vector<std::string>> wheels = {
      {"-n", "3", "-r", "100", "-r", "7", "-r", "36", "--no-code", "2"},
      {"-t", "IDX", "-r", "90"},
      {"-t", "TWO", "-n", "4", "-r", "50"},
      {"-t", "TWI", "-n", "1", "-r", "64", "--negative"},
      {"-t", "GRA", "-n", "5", "--ccw"},
      {"-t", "BIN", "-n", "8", "--od", "1.5", "--id", "0.25"},
      {"-t", "CUS", "-n", "3", "-r", "1100", "-r", "", "-r", "10", "--no-code", "2"},
  };
  for (const auto& wheel : wheels) {
    SCOPED_TRACE(wheel[1]);
    std::vector<std::string> save = wheel;
    // No -o is given: saving a design is enough for a run to succeed. The same design file is
    // written again for each wheel, so the renders that read it must stay in the same pass of the
    // loop.
    save.insert(save.end(), {"--ppi", "300", "--save-design", design});
    const RunResult saved = RunRender(save, dir);
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(saved.err, "");
    std::vector<std::string> direct = wheel;
    direct.insert(direct.end(), {"--ppi", "300"});
    const std::string expected = render(direct, "direct.bmp");
    // Without this, two empty results would count as equal and the comparison below would pass
    // with nothing drawn.
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(render({"--design", design}, "design.bmp") == expected);
    // An option beside the design overrides its entry.
    std::vector<std::string> lower = wheel;
    // The wheel drawn directly at 150 ppi is what the design saved at 300 must give once --ppi
    // overrides it.
    lower.insert(lower.end(), {"--ppi", "150"});
    EXPECT_TRUE(render({"--design", design, "--ppi", "150"}, "override.bmp") == render(lower, "lower.bmp"));
  }
}

TEST(TarvexRender, DesignOverridesAndErrors) {
  TempDir dir;
  const std::string design = dir.File("custom.tarvex");
  // The design used by most of this test: a custom wheel with two rows, counter-clockwise,
  // negative, at 100 ppi. The later comparisons spell out those entries again, so they have to
  // change together with it.
  ASSERT_EQ(RunRender({"-t", "CUS", "-n", "2", "-r", "1100", "-r", "10", "--ccw", "--negative",
                       "--ppi", "100", "--save-design", design},
                      dir)
                .status,
            0);
  // Runs the renderer and replaces out with the contents of the image file, so out is not standard
  // output here. The old file is removed first; otherwise a refused run would hand back the image
  // of the run before it, and the check that nothing was written would fail.
  auto run = [&](std::vector<std::string> args) {
    const std::string out = dir.File("o.bmp");
    std::remove(out.c_str());
    args.insert(args.end(), {"-o", out});
    RunResult r = RunRender(args, dir);
    r.out = ReadAll(out);
    return r;
  };
  // The design's own rows are dropped when another type takes none: no usage error.
  const RunResult gray = run({"--design", design, "-t", "GRA", "-n", "4"});
  EXPECT_EQ(gray.status, 0) << gray.err;
  // Only the type and the count are overridden; resolution, direction and negative must still come
  // from the design, so the direct run has to name them.
  EXPECT_TRUE(gray.out == run({"-t", "GRA", "-n", "4", "--ppi", "100", "--ccw", "--negative"}).out);
  // --cw and --positive undo the design's choices; -r replaces row 1 only.
  EXPECT_TRUE(run({"--design", design, "--cw", "--positive", "-r", "1010"}).out ==
              run({"-t", "CUS", "-n", "2", "-r", "1010", "-r", "10", "--ppi", "100"}).out);
  // But a -r the window would not take is still a usage error.
  EXPECT_EQ(run({"--design", design, "-t", "BIN", "-r", "1"}).status, 1);

  const std::string broken = dir.File("broken.tarvex");
  {
    // The stream is a temporary that is destroyed at the end of the statement, which flushes and
    // closes the file before the renderer reads it. The JSON is well formed, but gives a number
    // where the design format keeps entries as text.
    std::ofstream(broken) << R"({"format": "tarvex-design", "pixelsPerInch": 300})";
  }
  const struct {
    std::string path;
    std::string reason;
  } bad[] = {
      {dir.File("missing.tarvex"), "No such file or directory"},
      {dir.File(""), "it is a folder, not a file"},
      {broken, "key \"pixelsPerInch\": expected a text, found a number"},
  };
  // A design that cannot be read has its own status, 4, and the message gives both the path and
  // the reason. It must stop the run before any image is written.
  for (const auto& b : bad) {
    const RunResult r = run({"--design", b.path});
    EXPECT_EQ(r.status, 4) << b.path;
    EXPECT_EQ(r.err, "tarvex-render: cannot read the design '" + b.path + "': " + b.reason + "\n");
    EXPECT_TRUE(r.out.empty()) << "a file was written";
  }

  // A design alone needs no -o, and is written even when its entries are
  // not valid; a design that cannot be written is exit status 3.
  const std::string nine = dir.File("nine.tarvex");
  const RunResult saved = RunRender({"-n", "9", "--save-design", nine}, dir);
  EXPECT_EQ(saved.status, 0) << saved.err;
  // The count is kept as the text that was typed, so an entry that could not be drawn, here nine
  // tracks, still survives saving.
  EXPECT_NE(ReadAll(nine).find("\"trackCount\": \"9\""), std::string::npos);
  // Reading a design does not replace -o; only --save-design does. The missing output is reported,
  // and not the invalid track count the design holds.
  EXPECT_EQ(RunRender({"--design", nine}, dir).err,
            "tarvex-render: no output file given (-o FILE)" + kTry);
  const RunResult unwritable = RunRender({"--save-design", dir.File("no/d.tarvex")}, dir);
  EXPECT_EQ(unwritable.status, 3);
  // rfind with position 0 can match only at the very start, so this is a test for a prefix; the
  // system's reason after it is left open.
  EXPECT_EQ(unwritable.err.rfind("tarvex-render: cannot write '" + dir.File("no/d.tarvex") + "': ", 0), 0u)
      << unwritable.err;
}

}  // namespace

namespace {

// A one-bit BMP as tarvex-render writes it, back into an image.
tarvex::MonoImage FromBmp(const std::string& bytes, int side) {
  // The bytes after the 62-byte header are copied in the order of the file, with no flipping of
  // rows. That works only while MonoImage pads its rows as the BMP does, which the comparison of
  // sizes checks.
  tarvex::MonoImage image;
  EXPECT_TRUE(image.Resize(side, side));
  EXPECT_EQ(bytes.size(), 62 + image.ByteCount());
  // The EXPECT above does not stop the function, so the size is tested again to keep memcpy from
  // reading past the end of a short file.
  if (bytes.size() == 62 + image.ByteCount())
    std::memcpy(image.Bits(), bytes.data() + 62, image.ByteCount());
  return image;
}

// --print-dpi writes the print image as Print sends it, --mirror flips it,
// --sheet prints the page's layout; the options are checked.
TEST(TarvexRender, PrintImageMirrorAndSheet) {
  TempDir dir;
  const std::vector<std::string> wheel = {"-t", "IDX", "-n", "2", "-r", "10", "--ppi", "1200"};
  // Appends the options of one run to the common wheel and returns the result. Unlike the helper
  // of the design test, out stays standard output here, which is where --sheet prints the layout.
  auto run = [&](std::vector<std::string> extra, const std::string& out) {
    std::vector<std::string> args = wheel;
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), {"-o", out});
    return RunRender(args, dir);
  };
  // The full image, 2 inches at 1200 ppi = 2400 pixels a side, is the source of the expected print
  // image. At 600 dpi the print has 2 * 600 = 1200 dots a side, and reducing the full image with
  // StretchBlackWins must give the same bits as the renderer.
  ASSERT_EQ(run({}, dir.File("full.bmp")).status, 0);
  const tarvex::MonoImage full = FromBmp(ReadAll(dir.File("full.bmp")), 2400);
  tarvex::MonoImage expected;
  ASSERT_TRUE(expected.Resize(1200, 1200));
  tarvex::StretchBlackWins(full, expected);
  const RunResult print = run({"--print-dpi", "600"}, dir.File("print.bmp"));
  ASSERT_EQ(print.status, 0) << print.err;
  const tarvex::MonoImage printed = FromBmp(ReadAll(dir.File("print.bmp")), 1200);
  EXPECT_EQ(std::memcmp(printed.Bits(), expected.Bits(), expected.ByteCount()), 0);

  ASSERT_EQ(run({"--print-dpi", "600", "--mirror"}, dir.File("mirror.bmp")).status, 0);
  // Mirrors the expected image in place, so the comparison with the unmirrored print has to come
  // before this step.
  tarvex::MirrorRows(tarvex::MonoRows::Of(expected));
  const tarvex::MonoImage mirrored = FromBmp(ReadAll(dir.File("mirror.bmp")), 1200);
  EXPECT_EQ(std::memcmp(mirrored.Bits(), expected.Bits(), expected.ByteCount()), 0);

  // A4 at 600 dpi: 12 copies with the marks, every one a line; the marks
  // follow them.
  const RunResult sheet = run({"--print-dpi", "600", "--sheet", "4792,6851", "--scale-marks",
                               "--fill-sheet"},
                              dir.File("sheet.bmp"));
  ASSERT_EQ(sheet.status, 0) << sheet.err;
  size_t wheels = 0, strokes = 0;
  // Goes through the layout line by line and counts lines by their first word. If the last line
  // has no newline, find returns npos: substr then takes the rest, and at is set to the end so
  // that the loop stops.
  for (size_t at = 0; at < sheet.out.size();) {
    const size_t end = sheet.out.find('\n', at);
    const std::string line = sheet.out.substr(at, end - at);
    wheels += line.rfind("wheel ", 0) == 0;
    strokes += line.rfind("stroke ", 0) == 0;
    at = end == std::string::npos ? sheet.out.size() : end + 1;
  }
  EXPECT_EQ(wheels, 12u);
  EXPECT_EQ(strokes, 51 + 1 + 21 + 1 + 4 * 12u);
  EXPECT_NE(sheet.out.find("bar-50mm "), std::string::npos);
  // A 1200-dot wheel on a 1300-dot sheet leaves (1300 - 1200) / 2 = 50 dots on each side, hence
  // the position 50 50. That is too little for the marks, which are dropped with a note. The whole
  // output is compared, so a second wheel line would fail.
  const RunResult tight = run({"--print-dpi", "600", "--sheet", "1300,1300", "--scale-marks"},
                              dir.File("tight.bmp"));
  EXPECT_EQ(tight.out, "wheel 50 50 1200 1200\nmarks left out: no room\n");

  // These arguments follow the common wheel, so HugePrintImage replaces its 1200 ppi with 300.
  // Each of its values is allowed alone, but 12 inches * 10000 dpi = 120000 dots is over the limit
  // of 100000 a side, which makes it status 2 and not a usage error.
  const CliCase errors[] = {
      {"SheetWithoutDpi", {"--sheet", "100,100"}, 1,
       "tarvex-render: --sheet needs --print-dpi (the printer's resolution)" + kTry},
      {"MarksWithoutSheet", {"--print-dpi", "600", "--fill-sheet"}, 1,
       "tarvex-render: --scale-marks and --fill-sheet need --sheet" + kTry},
      {"DpiZero", {"--print-dpi", "0"}, 1,
       "tarvex-render: --print-dpi takes DX or DX,DY, whole numbers from 1 to 100000, not '0'" +
           kTry},
      {"SheetOneNumber", {"--print-dpi", "600", "--sheet", "4792"}, 1,
       "tarvex-render: --sheet takes PW,PH, whole numbers from 1 to 100000, not '4792'" + kTry},
      {"MirrorPreview", {"--mirror", "--preview"}, 1,
       "tarvex-render: --print-dpi and --mirror are for the full-size BMP, not --preview or a "
       "vector file" + kTry},
      {"HugePrintImage", {"--od", "12", "--ppi", "300", "--print-dpi", "10000"}, 2,
       "tarvex-render: a print image of 120000 x 120000 dots; 1 to 100000 a side\n"},
  };
  for (const auto& c : errors) {
    const RunResult r = run(c.args, dir.File("never.bmp"));
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    struct stat st;
    // No case may create the file, whether the fault is found while reading the options or only
    // once the print size is known.
    EXPECT_NE(stat(dir.File("never.bmp").c_str(), &st), 0) << c.name;
  }
}

}  // namespace
