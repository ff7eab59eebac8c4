// tarvex-render --report: the form from the extension, stdout for "-", the
// warnings on stderr in every run, and the exit statuses left as they were.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

namespace {

// Reads the bytes unchanged, so line ends are compared as written. A file that cannot be opened
// reads as an empty string, so the text checks on a report fail when none was written.
std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

struct Result {
  int status = -1;
  std::string out, err;
};

// The folder is named after the process, so test processes running side by side do not overwrite
// each other's files; tests inside one process take turns with it.
class ReportCli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tarvex-cli-report-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string File(const std::string& name) const { return (dir_ / name).string(); }
  // Goes through the shell with arguments and paths pasted in unquoted, so neither may hold stray
  // blanks or shell characters. The next run overwrites both output files, which is why their
  // texts are copied into the Result.
  Result Render(const std::string& args) {
    const std::string out = File("stdout"), err = File("stderr");
    const int s = std::system((std::string(TARVEX_RENDER_EXE) + " " + args + " >" + out + " 2>" +
                               err + " </dev/null").c_str());
    // -1 matches none of the expected statuses, so a command that did not exit normally fails the
    // status check.
    return {WIFEXITED(s) ? WEXITSTATUS(s) : -1, ReadAll(out), ReadAll(err)};
  }
  std::filesystem::path dir_;
};

// The tests count on two effects of these values: eight Gray tracks give 2^8 = 256 positions per
// turn, and track 8 draws a warning that leaves the status at 0.
constexpr const char* kNarrow = "-t GRA -n 8 --od 1 --id 0.3 --ppi 600";

TEST_F(ReportCli, FormFromTheExtensionWithOrWithoutTheImage) {
  // The report alone.
  Result r = Render(std::string(kNarrow) + " --report " + File("r.json"));
  EXPECT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(ReadAll(File("r.json")));
  EXPECT_EQ(j["counts"]["positions_per_turn"], 256);
  // Has to come before the next run, which creates w.bmp.
  EXPECT_FALSE(std::filesystem::exists(File("w.bmp")));
  // Both files; the text form on stdout.
  r = Render(std::string(kNarrow) + " -o " + File("w.bmp") + " --report -");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(File("w.bmp")));
  // With a start position of 0, rfind can match only at the beginning, so this is a prefix test.
  EXPECT_EQ(r.out.rfind("Wheel report: \"Absolute Postion Gray Code\", 8 tracks\n", 0), 0u);
  for (const char* name : {"r.csv", "r.h", "r.TXT"}) {
    r = Render("-t TWO -n 2 -r 100 --report " + File(name));
    EXPECT_EQ(r.status, 0) << name << r.err;
    // 100 is even and draws no warning, unlike the 101 used in the next test.
    EXPECT_EQ(r.err, "") << name;
  }
  EXPECT_EQ(ReadAll(File("r.csv")).rfind("section,track,index,name,", 0), 0u);
  EXPECT_NE(ReadAll(File("r.h")).find("#define TARVEX_COUNTS_PER_TURN 200"), std::string::npos);
  EXPECT_NE(ReadAll(File("r.TXT")).find("200 counts per turn with x4 decoding"), std::string::npos);
}

TEST_F(ReportCli, WarningsGoToStderrInEveryRun) {
  // Only a BMP written: the warnings still show, the status stays 0.
  Result r = Render(std::string(kNarrow) + " -o " + File("w.bmp"));
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("warning: Track 8: at its inner edge"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  r = Render("-t TWO -n 2 -r 101 --report " + File("q.txt"));
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("warning: The entered count 101 is odd"), std::string::npos) << r.err;
  // The report counts twice the entered number: 100 gave 200 above, and 101 gives 201 + 1 = 202
  // steps, of which one runs backward.
  EXPECT_NE(ReadAll(File("q.txt")).find("201 forward, 1 backward"), std::string::npos);
}

TEST_F(ReportCli, StatusesStayAsTheyWere) {
  // err is the whole of stderr, compared for equality, so a stray warning fails a case too. Status
  // 1 goes with a faulty command line, 2 with a refused entry and 3, after the loop, with a file
  // that cannot be written.
  struct Case {
    std::string args;
    int status;
    std::string err;
  };
  const std::string bad = File("bad.json");
  for (const Case& c : {
           Case{"--od 0.1 --report " + bad, 2, "outer diameter:  > 0.1\n"},
           Case{"-r 4 --report " + File("r.bmp"), 1,
                "tarvex-render: the report file '" + File("r.bmp") +
                    "' must end in .txt, .csv, .json or .h (or be -)\nTry 'tarvex-render --help'.\n"},
           Case{"-r 4 --report", 1,
                "tarvex-render: option '--report' needs a value\nTry 'tarvex-render --help'.\n"},
           Case{"-r 4 --report=", 1,
                "tarvex-render: no report file given (--report FILE)\nTry 'tarvex-render --help'.\n"},
           Case{"-r 4", 1, "tarvex-render: no output file given (-o FILE)\nTry 'tarvex-render --help'.\n"},
       }) {
    const Result r = Render(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_EQ(r.err, c.err) << c.args;
  }
  // A refused diameter has to end the run before the report file is created.
  EXPECT_FALSE(std::filesystem::exists(bad));
  const Result r = Render("-r 4 --report " + File("no-such-folder/r.txt"));
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err.rfind("tarvex-render: cannot write '", 0), 0u) << r.err;
}

// The report is worked out while the image is drawn; what a run prints
// still comes in the order of its steps: the report's warnings and file,
// then what went wrong with the image.
TEST_F(ReportCli, ImageFailuresFollowTheReport) {
  // Ends with the report option, so each case starts its own arguments with a blank.
  const std::string odd = "-t TWO -n 2 -r 101 --od 2.4 --id 0.5 --ppi 1200 --report " + File("q.txt");
  struct Case {
    std::string args;
    int status;
    std::string last;  // how the last line of stderr starts
  };
  for (const Case& c : {
           Case{" -o " + File("no-such-folder/w.bmp"), 3, "tarvex-render: cannot write '"},
           Case{" --preview -o " + File("no-such-folder/w.bmp"), 3, "tarvex-render: cannot write '"},
           Case{" --print-dpi 100000 -o " + File("w.bmp"), 2, "tarvex-render: a print image of "},
       }) {
    // Without this, the report of the previous round would satisfy the last check of the loop.
    std::filesystem::remove(File("q.txt"));
    const Result r = Render(odd + c.args);
    EXPECT_EQ(r.status, c.status) << c.args << r.err;
    EXPECT_EQ(r.err.rfind("warning: The entered count 101 is odd", 0), 0u) << c.args << r.err;
    // The search starts before the final newline: for "a\nb\n" (size 4) it starts at index 2 and
    // finds the newline at 1, so the last line begins at 2. With a single line the result is npos,
    // and npos + 1 wraps to 0, the start of the text.
    const size_t last = r.err.rfind('\n', r.err.size() - 2);
    EXPECT_EQ(r.err.compare(last + 1, c.last.size(), c.last), 0) << c.args << r.err;
    EXPECT_NE(ReadAll(File("q.txt")).find("201 forward, 1 backward"), std::string::npos) << c.args;
  }
}

}  // namespace
