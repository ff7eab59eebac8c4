// tarvex-render's command line: any arguments parse without crashing into
// one of the three outcomes, and options that parse are turned into the
// window's entries (over a design's, with --design) and validated as the
// program does.
//
// Input: the arguments, separated by NUL bytes.
#include <string>
#include <vector>

#include "fuzz/EntryFuzz.h"
#include "fuzz/FuzzCheck.h"
#include "tools/RenderOptions.h"

using namespace tarvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args = {"tarvex-render"};
  std::string cur;
  for (size_t k = 0; k < size; ++k) {
    if (data[k] == 0) {
      args.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(static_cast<char>(data[k]));
    }
  }
  if (size > 0) args.push_back(cur);
  if (args.size() > 64) return 0;
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);

  RenderOptions o;
  std::string error;
  const ParseStatus st = ParseRenderOptions(static_cast<int>(args.size()), argv.data(), o, error);
  switch (st) {
    case ParseStatus::Help: return 0;
    case ParseStatus::Usage:
      FUZZ_CHECK(!error.empty(), "a usage error without a message");
      return 0;
    case ParseStatus::Go: break;
    default: FUZZ_CHECK(false, "status %d", static_cast<int>(st));
  }
  // Something to write: the image, a design or a report, each with a name.
  FUZZ_CHECK(o.haveOutput || o.haveSaveDesign || o.haveReport, "go with nothing to write");
  FUZZ_CHECK(!o.haveOutput || !o.output.empty(), "go with an empty output name");
  FUZZ_CHECK(!o.haveSaveDesign || !o.saveDesign.empty(), "go with an empty design name");
  FUZZ_CHECK(!o.haveReport || !o.report.empty(), "go with an empty report name");
  for (int32_t row : o.noCode) FUZZ_CHECK(row >= 1 && row <= kMaxTracks, "--no-code %d", row);
  if (o.haveOutput) {
    OutputChoice choice;
    error.clear();
    if (!ResolveOutput(o, choice, error)) FUZZ_CHECK(!error.empty(), "output refused without a message");
  }

  // With --design the entries start from a design; no file is read here,
  // the design holds the entries of the defaults.
  EntryInput in, design;
  error.clear();
  FUZZ_CHECK(MakeEntryInput(RenderOptions{}, design, error), "the defaults: %s", error.c_str());
  const bool made = o.haveDesign ? MakeEntryInput(o, design, in, error) : MakeEntryInput(o, in, error);
  if (!made) {
    FUZZ_CHECK(!error.empty(), "refused entries without a message");
    return 0;
  }
  FUZZ_CHECK(in.WheelType >= 0 && in.WheelType < kWheelTypeCount, "type %d", in.WheelType);
  FUZZ_CHECK(in.Direction == (o.ccw ? 1 : 0) && in.NegImage == o.negative, "flags");
  for (int i = 1; i <= kMaxTracks; ++i)
    if (in.NoCode[i]) FUZZ_CHECK(in.RowText[i].empty(), "marked row %d keeps its text", i);
  fuzz::CheckValidation(in, true);
  return 0;
}
