// The command line of tarvex-render: its options, parsed without printing
// or exiting, and turned into the window's entries, with the track rows
// arranged as the window arranges them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vector/VectorFiles.h"
#include "wheel/EntryRules.h"

namespace tarvex {

// The help text (--help).
extern const char* const kRenderHelp;

// The most threads --threads takes.
inline constexpr int32_t kMaxRenderThreads = 256;

// The options as given; entries stay texts, exactly as typed into the window.
struct RenderOptions {
  std::string type = "0";
  std::string tracks = "1";
  std::string od = "2.0";
  std::string id = "0.5";
  std::string ppi = "1200";
  bool ccw = false;
  bool negative = false;
  std::vector<std::string> rows;
  std::vector<int32_t> noCode;
  bool preview = false;
  std::string output;
  bool haveOutput = false;
  std::string report;  // --report FILE: the wheel report, its form from the extension ("-": text on stdout)
  bool haveReport = false;
  // The vector files: texts as given, empty when not given.
  std::string format;  // --format svg|pdf|dxf|gerber|bmp
  std::string line;    // --line MM
  std::string bias;    // --bias MM
  std::string paper;   // --paper a4|letter|fit
  // Printing: --print-dpi DX[,DY] writes the print image (the wheel
  // stretched to the printer's dots, black wins) instead of the full-size
  // image; --sheet PW,PH prints the layout of the page (a printable area of
  // PW x PH dots) with --scale-marks and --fill-sheet; --mirror flips the
  // image left to right.
  std::string printDpi, sheet;
  bool mirror = false, scaleMarks = false, fillSheet = false;
  // --design FILE: the entries come from the design file; each entry option
  // given beside it overrides that entry. --save-design FILE: the entries
  // are written as a design.
  std::string design, saveDesign;
  bool haveDesign = false, haveSaveDesign = false;
  // --threads N: the threads a drawing may use, 1 to kMaxRenderThreads
  // (0: not given, the machine's default).
  int32_t threads = 0;
  // Which entries the command line gives (the others come from the design).
  struct Given {
    bool type = false, tracks = false, od = false, id = false, ppi = false;
    bool direction = false, negative = false;
  } given;
};

// What the options ask to be written: the BMP (the full-size image or the
// thumbnail) or a vector file in a format, with its line width, bias and
// paper.
struct OutputChoice {
  bool vector = false;
  VectorFormat format = VectorFormat::Svg;
  ShapeOptions shape;  // LineMm < 0: the default for the resolution
  PaperSize paper = PaperSize::Fit;
};

// The output from --format or else the output name's extension (.svg, .pdf,
// .dxf, .gbr in any case; any other name is a BMP), and the vector options
// checked. False with `error` for a usage error: an unknown format, a line
// width or bias that is not a number (or a negative line width), --paper for
// anything but a PDF, vector options for a BMP, a vector format with
// --preview.
[[nodiscard]] bool ResolveOutput(const RenderOptions& o, OutputChoice& out, std::string& error);


// What the printing options ask: the printer's resolution, the printable
// area of the sheet, the options of the sheet.
struct PrintChoice {
  bool image = false;  // --print-dpi: the print image instead of the full-size one
  int32_t dx = 0, dy = 0;
  bool sheet = false;  // --sheet: print the page's layout
  int32_t pw = 0, ph = 0;
  bool mirror = false, scaleMarks = false, fillSheet = false;
};

// The printing options checked: whole numbers from 1 to 100000 ("600" or
// "1200,600"; "4792,6851"), --sheet only with --print-dpi, --scale-marks and
// --fill-sheet only with --sheet, none of them with --preview or a vector
// file, --sheet not with the image on standard output (both would go there).
[[nodiscard]] bool ResolvePrint(const RenderOptions& o, const OutputChoice& out, PrintChoice& p,
                                std::string& error);

enum class ParseStatus {
  Go,     // options complete: render
  Help,   // --help: print kRenderHelp, exit 0
  Usage,  // a usage error: `error` says what (exit 1)
};

// Parses argv[1..argc-1] into `o`.
[[nodiscard]] ParseStatus ParseRenderOptions(int argc, const char* const* argv, RenderOptions& o,
                                             std::string& error);

// The wheel type from "0".."6" or a three-letter code in any case.
[[nodiscard]] bool ParseWheelType(const std::string& text, int32_t& type);

// The window's entries for the options: the wheel type, the boxes' texts and
// the track rows as the window arranges them for the type and count. False
// with `error` for a usage error (a bad type, a row entry or "No Code" mark
// the window does not offer).
[[nodiscard]] bool MakeEntryInput(const RenderOptions& o, EntryInput& in, std::string& error);

// The same over the entries of a design (`design`, as read from its file):
// the options given override its entries, -r the rows from row 1 on and
// --no-code adds marks; then the rows are arranged as the window arranges
// what is typed into it. The design's own rows and marks that the window
// does not offer are dropped, as the window drops them; only those of the
// command line are usage errors.
[[nodiscard]] bool MakeEntryInput(const RenderOptions& o, const EntryInput& design, EntryInput& in,
                                  std::string& error);

}  // namespace tarvex
