// Design files: the text round trip, the defaults and the keys a file leaves
// out, the arrangement of typed entries, and broken or hostile files, which
// never load part of a design and always say why.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "io/DesignFile.h"
#include "render/BmpWriter.h"
#include "render/MonoImage.h"
#include "render/uDrawWheel.h"
#include "wheel/NumParse.h"
#include "wheel/DesignCodec.h"
#include "wheel/EntryRules.h"
#include "wheel/TrackRows.h"

namespace fs = std::filesystem;
using namespace tarvex;

namespace {

// Every field away from its default.
EntryInput Distinct() {
  // The texts are forms that a number parser would normalize (a leading blank, a plus sign, a
  // missing zero), so a codec that reformats them fails the comparison. Row 1 has exactly the
  // permitted length, and row 3 mixes characters JSON must escape with UTF-8 sequences of two,
  // three and four bytes. Rows and marks are indexed by track number from 1; index 0 stays unused.
  EntryInput e;
  e.WheelType = wtCustom;
  e.NumTracksText = " 8";
  e.ODText = "2.750";
  e.IDText = ".5";
  e.PixInText = "+600";
  e.Direction = 1;
  e.NegImage = true;
  e.RowText[1] = std::string(kMaxDesignRowChars, '1');
  e.RowText[2] = "10";
  e.RowText[3] = "tab\there \"quoted\" back\\slash \x01 é 漢 \xF0\x9F\x98\x80";
  e.RowText[8] = "0110";
  e.NoCode[4] = e.NoCode[7] = true;
  return e;
}

// A design whose key `key` holds `value` (a JSON text), the rest valid.
std::string With(const std::string& key, const std::string& value) {
  // The value is pasted in as it stands, so a text must bring its own quotes. Passing "format" or
  // "version" puts that key into the object twice, and the cases that do so expect the added,
  // second value to be refused.
  return R"({"format": "tarvex-design", "version": 1, ")" + key + "\": " + value + "}";
}

// The argument may hold several rows separated by commas: "{}, []" makes a list of two, whose
// second is faulty.
std::string Rows(const std::string& row) { return With("trackRows", "[" + row + "]"); }

// Owns one folder per process for as long as the object lives. Two objects alive at once would
// share the folder, and the first to go would delete the files of the other.
class TempDir {
 public:
  TempDir() : path_(fs::temp_directory_path() / ("tarvex-design-" + std::to_string(::getpid()))) {
    fs::create_directories(path_);
  }
  ~TempDir() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string File(const std::string& name, const std::string& contents) const {
    const std::string p = (path_ / name).string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed out.
    std::ofstream(p, std::ios::binary) << contents;
    return p;
  }
  // Gives a name inside the folder and creates nothing, for files that must be missing or that a
  // test makes in its own way.
  std::string Path(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

}  // namespace

TEST(DesignCodec, RoundTripKeepsEveryTextAsTyped) {
  const EntryInput e = Distinct();
  std::string json, error;
  ASSERT_TRUE(EncodeDesign(e, json, error)) << error;
  EntryInput back;
  ASSERT_TRUE(DecodeDesign(json, back, error)) << error;
  EXPECT_TRUE(back == e);

  // A window with a comma as its separator writes the full stop.
  EntryInput comma = e;
  // The separator belongs to the window and not to the design: "2,750" is stored as "2.750", so
  // decoding must give the entries of e, which were typed with a full stop.
  comma.DecimalSep = ',';
  comma.ODText = "2,750";
  comma.IDText = ",5";
  ASSERT_TRUE(EncodeDesign(comma, json, error)) << error;
  EXPECT_NE(json.find("\"outerDiameter\": \"2.750\""), std::string::npos) << json;
  ASSERT_TRUE(DecodeDesign(json, back, error)) << error;
  EXPECT_TRUE(back == e);

  // No type selected survives as no type.
  EntryInput none = DefaultDesignEntries();
  none.WheelType = -1;
  ASSERT_TRUE(EncodeDesign(none, json, error));
  ASSERT_TRUE(DecodeDesign(json, back, error)) << error;
  EXPECT_EQ(back.WheelType, -1);
}

TEST(DesignCodec, TheWrittenTextIsTheDocumentedOne) {
  EntryInput e = DefaultDesignEntries();
  e.WheelType = wtGray;
  e.NumTracksText = "3";
  e.RowText = {"", "8", "4", "2"};
  std::string json, error;
  ASSERT_TRUE(EncodeDesign(e, json, error));
  // Covers the order of the keys, the indentation and the first row; the text after that is
  // compared only at its last character. The list starts with RowText[1], so the unused index 0 is
  // not written.
  const std::string head = R"({
  "format": "tarvex-design",
  "version": 1,
  "wheelType": "GRA",
  "trackCount": "3",
  "outerDiameter": "2.0",
  "innerDiameter": "0.5",
  "pixelsPerInch": "1200",
  "direction": "CW",
  "negative": false,
  "trackRows": [
    {
      "text": "8",
      "noCode": false
    },)";
  EXPECT_EQ(json.substr(0, head.size()), head);
  EXPECT_EQ(json.back(), '\n');
}

TEST(DesignCodec, MissingKeysTakeTheDefaultsAndUnknownKeysAreIgnored) {
  EntryInput e;
  std::string error;
  ASSERT_TRUE(DecodeDesign(R"({"format": "tarvex-design"})", e, error)) << error;
  EXPECT_TRUE(e == DefaultDesignEntries());
  EXPECT_EQ(e.ODText, "2.0");
  EXPECT_EQ(e.IDText, "0.5");
  EXPECT_EQ(e.NumTracksText, "1");
  EXPECT_EQ(e.PixInText, "1200");

  // A later version with keys of its own, nested and plain, some of them
  // named like ours one level down; fewer rows than eight; BOM and blanks.
  const std::string later = "\xEF\xBB\xBF  " R"({"format": "tarvex-design", "version": 7,
    "units": {"trackRows": 5, "deep": [[[{"text": 1}]]]}, "colour": null,
    "wheelType": "bin", "trackCount": "4",
    "trackRows": [{"text": "x", "noCode": true, "width": 3.5}, {"future": [1, 2]}]})" "\n\t ";
  // Starts with old text, so that the checks below prove that the decoder replaces the note, and
  // later empties it for a design of version 1.
  std::string note = "stale";
  ASSERT_TRUE(DecodeDesign(later, e, error, &note)) << error;
  EXPECT_NE(note.find("newer version of the program (design version 7"), std::string::npos) << note;
  EXPECT_NE(note.find("read as far as"), std::string::npos) << note;
  EXPECT_EQ(e.WheelType, wtBinary);
  EXPECT_EQ(e.NumTracksText, "4");
  EXPECT_EQ(e.RowText[1], "x");
  EXPECT_TRUE(e.NoCode[1]);
  EXPECT_EQ(e.RowText[2], "");
  EXPECT_FALSE(e.NoCode[2]);
  EXPECT_EQ(e.ODText, "2.0");
  // This version's own design has no note; a later one that fails says it is later.
  ASSERT_TRUE(DecodeDesign(R"({"format": "tarvex-design", "version": 1})", e, error, &note));
  EXPECT_EQ(note, "");
  // The track count is a number and not a text, which is an error in any version; the message must
  // add that the design is newer, since that may be the cause.
  EXPECT_FALSE(DecodeDesign(R"({"format": "tarvex-design", "version": 99, "trackCount": 5})", e, error));
  EXPECT_NE(error.find("newer version"), std::string::npos) << error;
}

TEST(DesignCodec, BrokenDesignsLoadNothingAndSayWhy) {
  // Uses EXPECT_TRUE because the ASSERT macros return without a value and cannot stand in a lambda
  // that returns a string.
  const std::string good = [] {
    std::string json, error;
    EXPECT_TRUE(EncodeDesign(Distinct(), json, error));
    return json;
  }();
  const std::string longBox(kMaxDesignBoxChars + 1, '1');
  const std::string longRow(kMaxDesignRowChars + 1, '1');
  // Within the limit in code points, beyond it in the window's count.
  std::string astralRow;
  // Each of these characters is one code point but two UTF-16 units. With the limit of 100001, the
  // loop adds 100001 / 2 + 1 = 50001 of them: well inside the limit as code points, but 100002
  // units, one too many.
  for (size_t i = 0; i < kMaxDesignRowChars / 2 + 1; ++i) astralRow += "\xF0\x9F\x98\x80";
  // The reasons also fix which check wins. The unclosed runs of '[' inside a row or an unknown key
  // must be refused for their depth and not as invalid JSON, so the depth limit has to act before
  // the parser reaches the end of the text. At the top level the same brackets are reported as a
  // list.
  const struct {
    const char* name;
    std::string text;
    const char* reason;  // a part of the error
  } cases[] = {
      {"empty", "", "not valid JSON"},
      {"blanks only", "   \n", "not valid JSON"},
      {"truncated", good.substr(0, good.size() / 2), "not valid JSON"},
      {"trailing text", R"({"format": "tarvex-design"} x)", "not valid JSON"},
      {"comment", "{\"format\": \"tarvex-design\" /* c */}", "not valid JSON"},
      {"a list", "[]", "holds a list"},
      {"a text", "\"tarvex-design\"", "holds a text"},
      {"a number", "12", "holds a number"},
      {"no format", R"({"wheelType": "GRA"})", "\"format\" is missing"},
      {"other format", With("format", "\"svg\""), "key \"format\": expected the text \"tarvex-design\", found \"svg\""},
      {"format a number", R"({"format": 1})", "key \"format\": expected the text \"tarvex-design\", found a number"},
      {"version 0", With("version", "0"), "key \"version\": expected a whole number"},
      {"version text", With("version", "\"1\""), "key \"version\""},
      {"version fraction", With("version", "1.5"), "key \"version\""},
      {"type number", With("wheelType", "4"), "key \"wheelType\": expected one of the texts"},
      {"type unknown", With("wheelType", "\"GRAY\""), "found \"GRAY\""},
      {"count number", With("trackCount", "8"), "key \"trackCount\": expected a text, found a number"},
      {"od number", With("outerDiameter", "2.0"), "key \"outerDiameter\": expected a text, found a number"},
      {"id null", With("innerDiameter", "null"), "key \"innerDiameter\": expected a text, found null"},
      {"ppi list", With("pixelsPerInch", "[\"1200\"]"), "key \"pixelsPerInch\": expected a text, found a list"},
      {"direction", With("direction", "\"cw\""), "key \"direction\": expected the text \"CW\" or \"CCW\""},
      {"negative text", With("negative", "\"true\""), "key \"negative\": expected true or false, found a text"},
      {"rows object", With("trackRows", "{}"), "key \"trackRows\": expected a list of track rows, found an object"},
      {"rows text", With("trackRows", "\"1\""), "key \"trackRows\": expected a list"},
      {"row text", Rows("\"1100\""), "track row 1: expected an object"},
      {"row list", Rows("{}, []"), "track row 2: expected an object"},
      {"nine rows", Rows("{},{},{},{},{},{},{},{},{}"), "more than 8 track rows"},
      {"row text number", Rows("{\"text\": 1100}"), "track row 1, key \"text\": expected a text, found a number"},
      {"row mark text", Rows("{}, {}, {\"noCode\": \"yes\"}"), "track row 3, key \"noCode\": expected true or false"},
      {"long box", With("trackCount", "\"" + longBox + "\""), "longer than 32767 characters"},
      {"long row", Rows("{\"text\": \"" + longRow + "\"}"), "longer than 100001 characters"},
      {"astral row", Rows("{\"text\": \"" + astralRow + "\"}"), "longer than 100001 characters"},
      {"bad UTF-8", With("trackCount", "\"\xC3\x28\""), "not valid JSON"},
      {"overlong UTF-8", With("trackCount", "\"\xC0\xAF\""), "not valid JSON"},
      {"lone surrogate", With("trackCount", "\"\\uD800\""), "not valid JSON"},
      {"deep at the top", std::string(100000, '[') + std::string(100000, ']'), "holds a list"},
      {"deep in a row", Rows("{\"x\": " + std::string(100000, '[')), "more than 16 deep"},
      {"deep in a key", With("future", std::string(1 << 20, '[')), "more than 16 deep"},
      {"deep objects", With("future", [] {
         // Twenty objects inside one another, all properly closed, so that nothing but the depth
         // is wrong with the text.
         std::string s;
         for (int i = 0; i < 20; ++i) s += "{\"a\":";
         return s + "1" + std::string(20, '}');
       }()), "more than 16 deep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from entries unlike the defaults, so a decoder that resets its output before it fails
    // is caught just like one that has already stored some keys.
    EntryInput e = Distinct();
    std::string error;
    EXPECT_FALSE(DecodeDesign(c.text, e, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_TRUE(e == Distinct()) << "part of a design was loaded";
  }
}

// Every prefix of a design and random damage to it: never a crash, never a
// half design, and a reason for every refusal.
TEST(DesignCodec, DamagedTextsNeverLoadHalfADesign) {
  EntryInput small = Distinct();
  // Replaces the row of maximum length. The loop below decodes every prefix, so its cost grows
  // with the square of the text's length.
  small.RowText[1] = "1100";
  std::string good, error;
  ASSERT_TRUE(EncodeDesign(small, good, error));
  // The last brace closes the whole design. A prefix of n characters contains it only when n >
  // closing: with the brace at index 500, 500 characters are refused and 501 load, even without
  // the final newline.
  const size_t closing = good.rfind('}');
  for (size_t n = 0; n < good.size(); ++n) {
    EntryInput e = Distinct();
    const bool ok = DecodeDesign(good.substr(0, n), e, error);
    EXPECT_EQ(ok, n > closing) << n;
    if (!ok) {
      EXPECT_TRUE(e == Distinct() && !error.empty()) << n;
    }
  }
  // The fixed seed makes each run try the same damage, so a failure can be repeated.
  std::mt19937 random(14);
  // Mostly characters with a meaning in JSON, plus two bytes that are not valid UTF-8 by
  // themselves. The array also holds the terminating zero, which sizeof counts; the "- 1" below
  // keeps it out of the choice.
  const char bytes[] = "{}[],:\"\\ 01tfn\x80\xFF";
  for (int round = 0; round < 20000; ++round) {
    std::string text = good;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int k = 0; k < edits; ++k) {
      // The remainder needs a text that is not empty. An erase can remove the last characters,
      // which is why a brace is put back at the end of each edit.
      const size_t at = random() % text.size();
      switch (random() % 3) {
        case 0: text[at] = bytes[random() % (sizeof bytes - 1)]; break;
        case 1: text.erase(at, 1 + random() % 8); break;
        default: text.insert(at, 1, bytes[random() % (sizeof bytes - 1)]); break;
      }
      if (text.empty()) text.push_back('{');
    }
    EntryInput e = Distinct();
    // Damage may leave a valid design, for instance when a digit inside a text changes, so success
    // is accepted and only refusals are checked.
    if (!DecodeDesign(text, e, error)) {
      ASSERT_TRUE(e == Distinct()) << text;
      ASSERT_FALSE(error.empty()) << text;
    }
  }
}

TEST(DesignCodec, TheWriterRefusesWhatTheReaderWould) {
  std::string json, error;
  EntryInput e = DefaultDesignEntries();
  // One character over the limit for a row. A file the writer let through with it could not be
  // opened again.
  e.RowText[2] = std::string(kMaxDesignRowChars + 1, '0');
  EXPECT_FALSE(EncodeDesign(e, json, error));
  EXPECT_NE(error.find("track row 2"), std::string::npos) << error;
  e = DefaultDesignEntries();
  // The byte 0xFF occurs nowhere in valid UTF-8, so this text has no JSON form.
  e.PixInText = "12\xFF";
  EXPECT_FALSE(EncodeDesign(e, json, error));
  EXPECT_NE(error.find("key \"pixelsPerInch\": the text is not valid UTF-8"), std::string::npos) << error;
}

TEST(DesignFile, OnlyARegularFileOfBoundedSizeIsRead) {
  TempDir dir;
  std::string json, error;
  ASSERT_TRUE(EncodeDesign(Distinct(), json, error));
  EntryInput e;
  ASSERT_TRUE(ReadDesignFile(dir.File("good.tarvex", json), e, error)) << error;
  EXPECT_TRUE(e == Distinct());

  // A design padded with blanks to the limit still opens; one byte more does not.
  const std::string full = json + std::string(kMaxDesignFileBytes - json.size(), ' ');
  EXPECT_TRUE(ReadDesignFile(dir.File("full.tarvex", full), e, error)) << error;
  const std::string over = dir.File("over.tarvex", full + " ");

  // A file of 1 GiB (sparse, so that the test writes nothing): refused by its
  // size before any of it is read, whatever it holds.
  const std::string huge = dir.Path("huge.tarvex");
  {
    const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
    ::close(fd);
  }
  const std::string fifo = dir.Path("fifo.tarvex");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // no writer: a blocking read would hang
  const std::string unreadable = dir.File("unreadable.tarvex", json);
  ::chmod(unreadable.c_str(), 0);
  // Root may read a file whatever its mode, so the permission case cannot fail there. Its path is
  // left empty in the table, and the loop skips empty paths.
  const bool root = ::geteuid() == 0;

  // Everything that is not a regular file needs a message naming its kind. The empty file and the
  // plain text pass the checks on kind and size and must then be refused by the decoder.
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {dir.Path("missing.tarvex"), "No such file or directory"},
      {dir.Path("."), "it is a folder, not a file"},
      {fifo, "it is a FIFO, not a file"},
      {"/dev/null", "it is a device, not a file"},
      {over, "larger than 8 MiB"},
      {huge, "larger than 8 MiB"},
      {dir.File("empty.tarvex", ""), "not valid JSON"},
      {dir.File("text.tarvex", "wheel type: gray\n"), "not valid JSON"},
      {root ? std::string() : unreadable, "Permission denied"},
  };
  for (const auto& c : cases) {
    if (c.path.empty()) continue;
    SCOPED_TRACE(c.path);
    // Set afresh for each case, so that the last check shows whether this refusal touched the
    // entries.
    e = Distinct();
    EXPECT_FALSE(ReadDesignFile(c.path, e, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_TRUE(e == Distinct());
  }
}

TEST(DesignFile, WritingReplacesTheFileWhole) {
  TempDir dir;
  // The file exists beforehand with contents that are no design, so reading it back proves that
  // they were replaced.
  const std::string path = dir.File("d.tarvex", "old contents");
  std::string error;
  ASSERT_TRUE(WriteDesignFile(path, Distinct(), error)) << error;
  EntryInput e;
  ASSERT_TRUE(ReadDesignFile(path, e, error)) << error;
  EXPECT_TRUE(e == Distinct());
  // A design the reader would refuse is not written, and the old file stays.
  EntryInput bad = Distinct();
  // The write fails on the entries themselves, and the file from the first write must still open
  // with its old design.
  bad.RowText[5] = std::string(kMaxDesignRowChars + 1, '1');
  EXPECT_FALSE(WriteDesignFile(path, bad, error));
  ASSERT_TRUE(ReadDesignFile(path, e, error)) << error;
  EXPECT_TRUE(e == Distinct());
  EXPECT_FALSE(WriteDesignFile(dir.Path("no-folder/d.tarvex"), Distinct(), error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

// The entries as the window holds them once a design is typed in.
TEST(ArrangeEntries, RowsTakeWhatTheWindowOffers) {
  // Every row gets its own text ("101" for row 1, "102" for row 2) and every mark is set, so each
  // row or mark that the arrangement drops or overwrites shows up in the comparison.
  EntryInput typed = DefaultDesignEntries();
  for (int i = 1; i <= kMaxTracks; ++i) {
    typed.RowText[i] = "10" + std::to_string(i);
    typed.NoCode[i] = true;
  }
  // count is what was typed and heldCount what the window keeps. Rows left out of an initializer
  // are null pointers and stand for empty texts, and marks left out are false; index 0 is a filler
  // in both arrays.
  const struct {
    int32_t type;
    const char* count;
    const char* heldCount;
    std::array<const char*, 9> rows;
    std::array<bool, 9> marks;
  } cases[] = {
      // Row 1 can never be marked; marked rows are emptied.
      {wtUnencoded, "3", "3", {"", "101", "", ""}, {false, false, true, true}},
      {wtCustom, "8", "8", {"", "101"}, {false, false, true, true, true, true, true, true, true}},
      // The index and quadrature types: row 1 only, no marks, the count raised.
      {wtIndex, "1", "2", {"", "101"}, {}},
      {wtQuad, "5", "5", {"", "101"}, {}},
      {wtQuadIndex, "2", "3", {"", "101"}, {}},
      // The absolute types: the cell counts, whatever was typed.
      {wtGray, "1", "2", {"", "4", "2"}, {}},
      {wtBinary, "3", "3", {"", "8", "4", "2"}, {}},
      // No whole number from 1 to 8, or no type: no rows.
      {wtUnencoded, "9", "9", {}, {}},
      {wtCustom, "two", "two", {}, {}},
      {-1, "3", "3", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.count);
    typed.WheelType = c.type;
    typed.NumTracksText = c.count;
    const EntryInput held = ArrangeEntries(typed);
    // The smallest counts are raised in three cases: index from 1 to 2, quadrature with index from
    // 2 to 3, and Gray from 1 to 2. The rows follow the raised count, so Gray gets 4 and 2 for two
    // tracks, where three binary tracks get 8, 4 and 2.
    EXPECT_EQ(held.NumTracksText, c.heldCount);
    for (int i = 1; i <= kMaxTracks; ++i) {
      EXPECT_EQ(held.RowText[i], c.rows[i] ? c.rows[i] : "") << i;
      EXPECT_EQ(held.NoCode[i], c.marks[i]) << i;
    }
    EXPECT_EQ(held.ODText, typed.ODText);
    // Arranged entries arrange to themselves: a saved window opens the same.
    EXPECT_TRUE(ArrangeEntries(held) == held);
  }
}

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The first word of a command's output.
std::string FirstWord(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    ::pclose(p);
  }
  return out.substr(0, out.find(' '));
}

}  // namespace

// Every example design draws the BMP whose checksum lies beside it, here and
// through tarvex-render --design; one example per wheel type.
TEST(ExampleDesigns, EachDrawsItsCheckedImage) {
  TempDir dir;
  // One flag per wheel type, indexed by the type's value, to find a type that has no example.
  std::vector<bool> types(kWheelTypeCount, false);
  int examples = 0;
  for (const auto& item : fs::directory_iterator(fs::path(TARVEX_SOURCE_DIR) / "examples")) {
    if (item.path().extension() != ".tarvex") continue;
    ++examples;
    const std::string name = item.path().stem().string();
    SCOPED_TRACE(name);
    EntryInput typed;
    std::string error;
    ASSERT_TRUE(ReadDesignFile(item.path().string(), typed, error)) << error;
    // The examples must already be in arranged form, so that opening one in the window shows the
    // entries just as the file holds them.
    const EntryInput held = ArrangeEntries(typed);
    EXPECT_TRUE(held == typed) << "the example holds entries the window would not";
    WheelDef def;
    EntryReport report;
    ASSERT_TRUE(ValidateEntries(held, def, report)) << report.Text;
    types[def.WheelType] = true;
    // The image is square. Its side follows from the resolution and the outer diameter of the
    // validated design, so validation has to fill in def first.
    const int64_t side = ImageSide(def.PixPerIn, def.OuterDia);
    MonoImage image;
    ASSERT_TRUE(image.Resize(static_cast<int>(side), static_cast<int>(side)));
    TDrawWheel(def).Draw(image, 3);
    const std::vector<uint8_t> bmp = EncodeBmp(image);
    // Written to disk because sha256sum needs a file, and kept there for the comparison with the
    // program's own output further down.
    const std::string drawn = dir.File(name + ".bmp", std::string(bmp.begin(), bmp.end()));

    const std::string sum = ReadAll(item.path().parent_path() / (name + ".bmp.sha256"));
    // The stored line has the form sha256sum prints for a bare file name: checksum, two blanks,
    // name, newline. The drawn file lies in the temporary folder, so only its checksum is taken
    // from the command and the rest of the line is rebuilt here.
    EXPECT_EQ(sum, FirstWord("sha256sum '" + drawn + "'") + "  " + name + ".bmp\n")
        << "to renew: tarvex-render --design " << name << ".tarvex -o " << name
        << ".bmp && sha256sum " << name << ".bmp > " << name << ".bmp.sha256";

    const std::string rendered = dir.Path(name + "-cli.bmp");
    const std::string command = std::string("'") + TARVEX_RENDER_EXE + "' --design '" +
                                item.path().string() + "' -o '" + rendered + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // The command reads, checks and draws the design by itself; equal bytes show that it takes the
    // same settings from the file as the calls above.
    EXPECT_TRUE(ReadAll(rendered) == ReadAll(drawn)) << "tarvex-render draws another image";
  }
  // Together with the loop below this proves exactly one example per type: as many designs as
  // types, and no type without one, leaves no room for a duplicate.
  EXPECT_EQ(examples, kWheelTypeCount);
  for (int t = 0; t < kWheelTypeCount; ++t) EXPECT_TRUE(types[t]) << "no example of type " << t;
}
