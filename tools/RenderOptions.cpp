/*
 * Turns the command line into checked choices for the renderer. ParseRenderOptions walks the
 * arguments with an ArgReader, and TakeArgument stores their values in a RenderOptions, mostly as
 * raw text beside flags for what was given. CheckOutputs then judges the line as a whole. The
 * remaining steps interpret those texts: ResolveOutput picks BMP or a vector format, ResolvePrint
 * reads that result and so has to run after it, and MakeEntryInput lays the given entries over a
 * design. Failures come back as a message in a string, and nothing here prints or opens a file.
 */
#include "tools/RenderOptions.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <utility>

#include "report/ReportFormats.h"
#include "wheel/DesignCodec.h"
#include "wheel/NumParse.h"
#include "wheel/TrackRows.h"
#include "wheel/WheelDef.h"

namespace tarvex {

// The limits and defaults in this text are literals, not built from kMaxTracks, kMaxRenderThreads
// or the default entries, so a change to one of those has to be repeated here by hand.
const char* const kRenderHelp =
    "tarvex-render: draw an optical encoder wheel into a one-bit BMP file.\n"
    "\n"
    "tarvex-render [options] -o FILE\n"
    "tarvex-render [options] --save-design DESIGN [-o FILE]\n"
    "tarvex-render [options] [-o FILE] --report FILE\n"
    "  -t, --type TYPE      0..6 or UNC IDX TWO TWI GRA BIN CUS, any case (default 0)\n"
    "  -n, --tracks TEXT    the track count (default 1)\n"
    "      --od TEXT        outer diameter in inches (default 2.0)\n"
    "      --id TEXT        inner diameter in inches (default 0.5)\n"
    "      --ppi TEXT       pixels per inch (default 1200)\n"
    "      --ccw            \"Incr CCW\" (default \"Incr CW\")\n"
    "      --cw             \"Incr CW\" (overrides a design's direction)\n"
    "      --negative       a negative image\n"
    "      --positive       not a negative image (overrides a design's choice)\n"
    "  -r, --row TEXT       the entry of the next track row, row 1 first; repeat per row\n"
    "      --no-code ROW    mark track row ROW (1..8) as \"No Code\"; repeatable\n"
    "      --preview        write the 144 x 144 thumbnail instead of the full-size image\n"
    "  -o, --output FILE    the BMP file to write; - for standard output\n"
    "                       (a vector file when the name ends in .svg, .pdf, .dxf\n"
    "                       or .gbr, in any case)\n"
    "      --design DESIGN  take the entries from a design file (.tarvex); every\n"
    "                       entry option given beside it overrides that entry\n"
    "      --save-design DESIGN\n"
    "                       write the entries as a design file (.tarvex), with or\n"
    "                       without -o; the design is written even when its entries\n"
    "                       are not valid, as the window saves them\n"
    "      --format FORMAT  svg, pdf, dxf, gerber or bmp, whatever the file's name\n"
    "      --line MM        vector files: the line width of the outlines and the\n"
    "                       cross-hair in mm (default 3 pixels at --ppi; 0: none)\n"
    "      --bias MM        vector files: widen every run of filled cells by MM at\n"
    "                       each of its two radial edges (negative narrows; default 0)\n"
    "      --paper PAPER    PDF only: fit (a page of OD x OD, the default), a4 or\n"
    "                       letter (the wheel centred on the sheet)\n"
    "      --print-dpi DX[,DY]\n"
    "                       write the print image instead of the full-size image:\n"
    "                       the wheel stretched to a printer of DX by DY dots per\n"
    "                       inch (DY = DX when not given), black wins, as Print\n"
    "                       sends it\n"
    "      --mirror         the image flipped left to right (the back of a film)\n"
    "      --sheet PW,PH    with --print-dpi: print the layout of the page on a\n"
    "                       printable area of PW x PH dots on stdout, one line a\n"
    "                       wheel copy, mark or text box (X Y W H in dots)\n"
    "      --scale-marks    the sheet has scale marks beside the wheels\n"
    "      --fill-sheet     the sheet holds as many copies as fit\n"
    "      --report FILE    write the wheel report: radii, cell sizes, ink shares,\n"
    "                       counts per turn, direction, warnings and decode table;\n"
    "                       the form from the extension: .txt text, .csv, .json,\n"
    "                       .h a C header for firmware; - prints the text to stdout\n"
    "      --threads N      draw on at most N threads, 1 to 256 (default: up to 4,\n"
    "                       and up to 16 for the heavy parts of dense wheels, as\n"
    "                       the machine has cores); the image is the same on any\n"
    "                       number\n"
    "  -h, --help\n"
    "\n"
    "Long options also take their value as --option=VALUE. Decimal numbers use the\n"
    "full stop. The entries are checked exactly as the window checks them.\n"
    "\n"
    "An existing FILE is replaced only once the new one is complete, keeping its\n"
    "mode (and, as root, its owner); a symbolic link is followed to the file it\n"
    "names. A FIFO, a terminal or a device is written as it is, never replaced.\n"
    "-o - writes to standard output; -o ./- names a file called \"-\".\n"
    "\n"
    "Track rows are arranged as in the window: the track count is raised to the\n"
    "type's minimum (2 for IDX, TWO, GRA, BIN; 3 for TWI); the rows of GRA and BIN\n"
    "hold their cell counts and take no -r; IDX, TWO and TWI take one -r, the cell\n"
    "count of row 1. A -r or --no-code for a row the window does not offer for the\n"
    "type is a usage error. A row marked --no-code is emptied, as the window empties\n"
    "it, so any -r text given for it is not used. When the track count is not a\n"
    "whole number from 1 to 8, no rows are arranged and the count is reported.\n"
    "\n"
    "Vector files (SVG, PDF, DXF, Gerber) are the wheel at true size, OD x OD mm,\n"
    "with exact arcs and the cells at their true angular width; they need no image,\n"
    "so no image-size limit applies to them. A run of cells that a negative --bias\n"
    "closes is left out and reported, and open cells that a positive one fills are\n"
    "reported; a bias that closes every run, or fills every open cell, is refused.\n"
    "Warnings of the wheel report (cells too narrow for the resolution, an ink\n"
    "share far off its design, the seam of an odd count, repeated codes and\n"
    "multi-bit steps of a custom code) print on stderr in every run that gets\n"
    "past validation, with or without --report; they never change the exit status.\n"
    "\n"
    "The full-size image is PPI x OD pixels square, drawn with a 3-pixel pen. The\n"
    "thumbnail is drawn at 1152 x 1152 with a 3-pixel pen (18 for a negative) and\n"
    "reduced so that black wins.\n"
    "\n"
    "Exit status:\n"
    "  0  the files were written\n"
    "  1  usage error\n"
    "  2  invalid entries: the entry and its report, or the message, on stderr,\n"
    "     e.g. \"outer diameter:  > 0.1\" or \"Missing or invalid track data\";\n"
    "     for a vector file also a bias that leaves no cell, or a wheel that does\n"
    "     not fit on the chosen paper or in the format\n"
    "  3  nothing written: the image is empty (0 x 0 pixels), cannot be\n"
    "     allocated, or the file cannot be written (the reason on stderr)\n"
    "  4  the design file cannot be read or is not a valid design (the file\n"
    "     and the reason on stderr); nothing is written\n";

namespace {

// Changes only the ASCII letters A to Z, so the result does not depend on the locale. The text is
// taken by value, which leaves the caller's spelling intact for error messages.
std::string LowerCase(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A length in mm: the whole text a finite decimal number (full stop, optional
// sign and exponent, blanks around it allowed).
bool ParseMillimetres(const std::string& text, double& mm) {
  // Only spaces are trimmed. A tab stays in the text and makes the parse fail.
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  // An empty or all-blank text ends here, so the look at the first character below always has one
  // to read.
  if (b == e) return false;
  const char* first = text.data() + b;
  // from_chars accepts a leading minus but no plus, so one plus is stepped over. "+0.5" is read as
  // 0.5. "+-0.5" keeps its plus and fails, as does a lone "+".
  if (*first == '+' && e - b > 1 && first[1] != '-') ++first;
  const auto r = std::from_chars(first, text.data() + e, mm, std::chars_format::general);
  // The end pointer must reach the end of the trimmed text, so "0.1mm" is refused although 0.1 has
  // already been stored in mm; callers must not use mm after false. isfinite is needed because
  // from_chars also reads "inf" and "nan".
  return r.ec == std::errc() && r.ptr == text.data() + e && std::isfinite(mm);
}

}  // namespace

// An explicit --format beats the file name; without one the name's ending decides. After false,
// out may be half filled and only error is meaningful.
bool ResolveOutput(const RenderOptions& o, OutputChoice& out, std::string& error) {
  // Starts from the defaults, so the shape and paper fields keep them for each option not given.
  out = OutputChoice{};
  if (!o.format.empty()) {
    const std::string f = LowerCase(o.format);
    if (f == "svg") out.format = VectorFormat::Svg;
    else if (f == "pdf") out.format = VectorFormat::Pdf;
    else if (f == "dxf") out.format = VectorFormat::Dxf;
    else if (f == "gerber" || f == "gbr") out.format = VectorFormat::Gerber;
    else if (f != "bmp") {
      error = "--format takes svg, pdf, dxf, gerber or bmp, not '" + o.format + "'";
      return false;
    }
    // For "bmp" the format field keeps its default and means nothing; callers have to look at
    // vector first.
    out.vector = f != "bmp";
  } else if (!o.preview) {
    // Not reached with --preview, so "--preview -o thumb.svg" writes a BMP under that name,
    // whereas "--preview --format svg" sets vector above and is refused below.
    out.vector = VectorFormatFromPath(o.output, out.format);
  }
  if (out.vector && o.preview) {
    error = "--preview writes the BMP thumbnail; it takes no vector format";
    return false;
  }
  if (!out.vector) {
    // The message names the first option given in the order line, bias, paper, so with both --bias
    // and --paper the user hears about --bias first.
    if (!o.line.empty() || !o.bias.empty() || !o.paper.empty()) {
      error = std::string("--") + (!o.line.empty() ? "line" : !o.bias.empty() ? "bias" : "paper") +
              " applies to vector files only (.svg, .pdf, .dxf, .gbr or --format)";
      return false;
    }
    return true;
  }
  if (!o.line.empty()) {
    // The parse comes first in the condition because the sign test reads the value it stores. Zero
    // passes and stands for no line.
    if (!ParseMillimetres(o.line, out.shape.LineMm) || out.shape.LineMm < 0) {
      error = "--line takes a width in mm of 0 or more, not '" + o.line + "'";
      return false;
    }
  }
  // Unlike the line width, a bias may be negative, since that narrows the filled runs. Whether it
  // closes every run depends on the wheel and cannot be judged here.
  if (!o.bias.empty() && !ParseMillimetres(o.bias, out.shape.BiasMm)) {
    error = "--bias takes a distance in mm, not '" + o.bias + "'";
    return false;
  }
  if (!o.paper.empty()) {
    // Tested before the paper's name, so a wrong name with an SVG file is reported as a PDF-only
    // option.
    if (out.format != VectorFormat::Pdf) {
      error = "--paper applies to PDF files only";
      return false;
    }
    const std::string p = LowerCase(o.paper);
    if (p == "a4") out.paper = PaperSize::A4;
    else if (p == "letter") out.paper = PaperSize::Letter;
    else if (p == "fit") out.paper = PaperSize::Fit;
    else {
      error = "--paper takes a4, letter or fit, not '" + o.paper + "'";
      return false;
    }
  }
  return true;
}

bool ParseWheelType(const std::string& text, int32_t& type) {
  // The number goes into a local first, so one out of range does not overwrite type. Such a text
  // is then tried as a type code like any other.
  int32_t index = 0;
  if (ParseInteger(text, index) && index >= 0 && index < kWheelTypeCount) {
    type = index;
    return true;
  }
  return WheelTypeFromCode(text, type);
}

namespace {

// An option that takes a text: where it goes, and what else giving it marks.
struct ValueOption {
  const char* shortName;  // nullptr: long form only
  const char* longName;
  // A pointer to member, so one table serves any RenderOptions object; TakeArgument applies it to
  // the one being filled.
  std::string RenderOptions::*field;
  // A plain function pointer: the lambdas in the table convert to it only as long as they capture
  // nothing.
  void (*given)(RenderOptions&);  // nullptr: nothing
  bool needsText;                 // an empty text is refused
};

// TakeArgument searches this table, so a new plain text option needs a field, a row here and its
// help text, but no new branch. Entries such as --od allow an empty text and mark it as given, so
// --od "" replaces a design's diameter with an empty entry. Empty file names also pass here and
// are refused later by CheckOutputs with a message of their own.
const ValueOption kValueOptions[] = {
    {"-t", "--type", &RenderOptions::type, [](RenderOptions& o) { o.given.type = true; }, false},
    {"-n", "--tracks", &RenderOptions::tracks, [](RenderOptions& o) { o.given.tracks = true; }, false},
    {nullptr, "--od", &RenderOptions::od, [](RenderOptions& o) { o.given.od = true; }, false},
    {nullptr, "--id", &RenderOptions::id, [](RenderOptions& o) { o.given.id = true; }, false},
    {nullptr, "--ppi", &RenderOptions::ppi, [](RenderOptions& o) { o.given.ppi = true; }, false},
    {"-o", "--output", &RenderOptions::output, [](RenderOptions& o) { o.haveOutput = true; }, false},
    {nullptr, "--report", &RenderOptions::report, [](RenderOptions& o) { o.haveReport = true; }, false},
    {nullptr, "--format", &RenderOptions::format, nullptr, true},
    {nullptr, "--line", &RenderOptions::line, nullptr, true},
    {nullptr, "--bias", &RenderOptions::bias, nullptr, true},
    {nullptr, "--paper", &RenderOptions::paper, nullptr, true},
    {nullptr, "--print-dpi", &RenderOptions::printDpi, nullptr, true},
    {nullptr, "--sheet", &RenderOptions::sheet, nullptr, true},
    {nullptr, "--design", &RenderOptions::design, [](RenderOptions& o) { o.haveDesign = true; }, false},
    {nullptr, "--save-design", &RenderOptions::saveDesign,
     [](RenderOptions& o) { o.haveSaveDesign = true; }, false},
};

// One argument being read: its name, a value given as --name=value, and the
// arguments after it for a value given apart.
class ArgReader {
 public:
  // Holds the caller's loop index by reference, so that Take can move the loop past a value given
  // as a separate argument.
  ArgReader(int argc, const char* const* argv, int& i) : argc_(argc), argv_(argv), i_(i) {
    name = argv[i];
    // Only long options are split at '='. "-o=x.bmp" stays whole and matches no option.
    if (name.rfind("--", 0) == 0) {
      // The first '=' is the divider, so "--output=a=b.bmp" gives the value "a=b.bmp".
      const size_t eq = name.find('=');
      if (eq != std::string::npos) {
        // The value has to be copied out before the name is cut, as both come from the same
        // string.
        value_ = name.substr(eq + 1);
        name.resize(eq);
        inlineValue = true;
      }
    }
  }
  bool Is(const char* shortName, const char* longName) const {
    return (shortName && name == shortName) || name == longName;
  }
  // The value: after '=', or the next argument (which is then used up).
  bool Take(std::string& into) {
    // An inline value may be empty: "--line=" succeeds here with an empty text, and the caller
    // decides whether that is acceptable.
    if (inlineValue) {
      into = value_;
      return true;
    }
    // False only when the arguments have run out. The next one is taken whatever it starts with,
    // which lets "--bias -0.02" and "-o -" work.
    if (i_ + 1 >= argc_) return false;
    into = argv_[++i_];
    return true;
  }

  std::string name;
  bool inlineValue = false;

 private:
  int argc_;
  const char* const* argv_;
  int& i_;
  std::string value_;
};

// The switches: --ccw, --cw, --negative, --positive, --preview, --mirror,
// --scale-marks, --fill-sheet. False when the argument is none of them.
bool TakeSwitch(const ArgReader& a, RenderOptions& o) {
  // Of two opposing switches the later one wins. The given flag is what lets --cw override a
  // design that runs counter-clockwise; ccw being false would not show that anything was asked
  // for.
  if (a.name == "--ccw" || a.name == "--cw") {
    o.ccw = a.name == "--ccw";
    o.given.direction = true;
  } else if (a.name == "--negative" || a.name == "--positive") {
    o.negative = a.name == "--negative";
    o.given.negative = true;
  } else if (a.name == "--preview") {
    o.preview = true;
  } else if (a.name == "--mirror") {
    o.mirror = true;
  } else if (a.name == "--scale-marks") {
    o.scaleMarks = true;
  } else if (a.name == "--fill-sheet") {
    o.fillSheet = true;
  } else {
    return false;
  }
  return true;
}

// The repeatable options: -r/--row TEXT and --no-code ROW. Empty when taken;
// otherwise the usage error.
std::string TakeRowOption(ArgReader& a, RenderOptions& o) {
  // Expects the caller to have matched one of the two options: whatever is not -r is handled as
  // --no-code.
  std::string text;
  if (!a.Take(text)) return "option '" + a.name + "' needs a value";
  if (a.Is("-r", "--row")) {
    // Checked before the push because MakeEntryInput uses the position in this list plus one as an
    // index into the row texts. An empty -r text also counts, so it can hold the place of a row.
    if (o.rows.size() >= static_cast<size_t>(kMaxTracks)) return "more than 8 track rows given";
    o.rows.push_back(std::move(text));
    return {};
  }
  int32_t row = 0;
  // This is the only range check on the row. MakeEntryInput later indexes its row arrays with it
  // before comparing it with the track count.
  if (!ParseInteger(text, row) || row < 1 || row > kMaxTracks)
    return "--no-code takes a track row from 1 to 8, not '" + text + "'";
  o.noCode.push_back(row);
  return {};
}

// What the whole command line must hold once every option is read; empty
// when it does.
std::string CheckOutputs(const RenderOptions& o) {
  // The have flags tell an option given with an empty name from one not given at all, so each gets
  // a message that fits.
  if (o.haveReport && o.report.empty()) return "no report file given (--report FILE)";
  if (o.haveDesign && o.design.empty()) return "no design file given (--design FILE)";
  if (o.haveSaveDesign && o.saveDesign.empty()) return "no design file given (--save-design FILE)";
  // A design or a report alone may be all that is asked for.
  if (o.haveOutput ? o.output.empty() : !(o.haveSaveDesign || o.haveReport))
    return "no output file given (-o FILE)";
  // Filled only because the call wants somewhere to put its answer; this check needs just the yes
  // or no.
  ReportFormat format;
  if (o.haveReport && !ReportFormatForPath(o.report, format))
    return "the report file '" + o.report + "' must end in .txt, .csv, .json or .h (or be -)";
  if (o.haveReport && o.haveOutput && o.report == "-" && o.output == "-")
    return "the image and the report cannot both go to standard output";
  return {};
}

// One argument (and its value); empty when taken, otherwise the usage error.
std::string TakeArgument(ArgReader& a, RenderOptions& o) {
  // A switch must be named both here and in TakeSwitch. Missing here, it ends up as an unknown
  // option; missing there, it is accepted without effect, because the result of TakeSwitch is not
  // looked at.
  for (const char* name : {"--ccw", "--cw", "--negative", "--positive", "--preview", "--mirror",
                           "--scale-marks", "--fill-sheet"}) {
    if (!a.Is(nullptr, name)) continue;
    // Without this test "--mirror=no" would switch mirroring on, since the name has already been
    // cut at the '='.
    if (a.inlineValue) return "option '" + a.name + "' takes no value";
    TakeSwitch(a, o);
    return {};
  }
  if (a.Is("-r", "--row") || a.Is(nullptr, "--no-code")) return TakeRowOption(a, o);
  if (a.Is(nullptr, "--threads")) {
    std::string text;
    if (!a.Take(text) || text.empty()) return "option '" + a.name + "' needs a value";
    // ParseInteger writes straight into the options, so a refused number is put back to 0 below
    // and cannot linger there.
    if (!ParseInteger(text, o.threads) || o.threads < 1 || o.threads > kMaxRenderThreads) {
      o.threads = 0;
      return "--threads takes a whole number from 1 to " + std::to_string(kMaxRenderThreads) +
             ", not '" + text + "'";
    }
    return {};
  }
  for (const ValueOption& v : kValueOptions) {
    if (!a.Is(v.shortName, v.longName)) continue;
    // The mark is set before the value is known to exist. That does no harm to the result, because
    // a missing value ends the parse with a usage error.
    if (v.given) v.given(o);
    // Bound to the field itself, so an option given twice keeps its last text.
    std::string& text = o.*v.field;
    if (!a.Take(text) || (v.needsText && text.empty()))
      return "option '" + a.name + "' needs a value";
    return {};
  }
  // No positional arguments exist, so everything left over is an error. A lone "-" counts as an
  // unknown option; it has a meaning only as the value of another option.
  if (!a.name.empty() && a.name[0] == '-') return "unknown option '" + a.name + "'";
  return "unexpected argument '" + a.name + "'";
}

// "A" or "A,B": whole numbers from 1 to 100000; B = A when `pairOptional`
// and it is not given.
bool ParsePair(const std::string& text, bool pairOptional, int32_t& a, int32_t& b) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos && !pairOptional) return false;
  // With no comma, comma is npos and substr returns the whole text. With the pair optional, "600"
  // gives 600 and 600, and "600,1200" gives 600 and 1200.
  if (!ParseInteger(text.substr(0, comma), a)) return false;
  if (comma == std::string::npos) {
    b = a;
  } else if (!ParseInteger(text.substr(comma + 1), b)) {
    return false;
  }
  // The range is tested after both numbers are stored, so a and b may hold refused values when
  // this returns false.
  return a >= 1 && a <= 100000 && b >= 1 && b <= 100000;
}

}  // namespace

// Needs out as ResolveOutput left it, and an empty error on entry: the combination checks set
// error only on a conflict, and the result is whether it is still empty.
bool ResolvePrint(const RenderOptions& o, const OutputChoice& out, PrintChoice& p,
                  std::string& error) {
  p = PrintChoice{};
  p.mirror = o.mirror;
  p.scaleMarks = o.scaleMarks;
  p.fillSheet = o.fillSheet;
  // The presence of the text is what asks for a print image; the resolution has no default that
  // could switch it on.
  if (!o.printDpi.empty()) {
    if (!ParsePair(o.printDpi, true, p.dx, p.dy)) {
      error = "--print-dpi takes DX or DX,DY, whole numbers from 1 to 100000, not '" +
              o.printDpi + "'";
      return false;
    }
    p.image = true;
  }
  if (!o.sheet.empty()) {
    if (!ParsePair(o.sheet, false, p.pw, p.ph)) {
      error = "--sheet takes PW,PH, whole numbers from 1 to 100000, not '" + o.sheet + "'";
      return false;
    }
    p.sheet = true;
  }
  // The chain reports only the first conflict. A sheet without a resolution is named before
  // anything about marks, so "--sheet 4800,6600 --scale-marks" asks for --print-dpi, while
  // --scale-marks alone asks for --sheet.
  if (p.sheet && !p.image) error = "--sheet needs --print-dpi (the printer's resolution)";
  else if ((p.scaleMarks || p.fillSheet) && !p.sheet)
    error = "--scale-marks and --fill-sheet need --sheet";
  else if ((p.image || p.mirror) && (o.preview || out.vector))
    error = "--print-dpi and --mirror are for the full-size BMP, not --preview or a vector file";
  else if (p.sheet && o.haveOutput && o.output == "-")
    error = "the image and the sheet cannot both go to standard output";
  return error.empty();
}

ParseStatus ParseRenderOptions(int argc, const char* const* argv, RenderOptions& o,
                               std::string& error) {
  // Starts at 1 to pass over the program name. The index also moves inside TakeArgument when a
  // value stands apart, so "-n 4" uses up two arguments in one round.
  for (int i = 1; i < argc; ++i) {
    ArgReader a(argc, argv, i);
    // Help ends the parse at once, so mistakes after it go unreported, while a mistake before it
    // is still a usage error.
    if (a.Is("-h", "--help")) return ParseStatus::Help;
    error = TakeArgument(a, o);
    if (!error.empty()) return ParseStatus::Usage;
  }
  // Has to wait for the last argument, because -o, --report and --save-design may come in any
  // order and one can make another unnecessary.
  error = CheckOutputs(o);
  return error.empty() ? ParseStatus::Go : ParseStatus::Usage;
}

bool MakeEntryInput(const RenderOptions& o, EntryInput& in, std::string& error) {
  RenderOptions all = o;
  // One true for each entry that can be given, in the order the fields are declared. A new entry
  // flag needs its own true here, or the default design's value would hide the option's. The
  // change is made on a copy because o is const.
  all.given = {true, true, true, true, true, true, true};  // no design: every entry from the options
  return MakeEntryInput(all, DefaultDesignEntries(), in, error);
}

bool MakeEntryInput(const RenderOptions& o, const EntryInput& design, EntryInput& in,
                    std::string& error) {
  // Returns false so that a refusal can store its message and leave the function in one statement.
  auto Usage = [&](const std::string& message) {
    error = message;
    return false;
  };
  // Works on a copy of the design, so a bad wheel type returns before in has been touched. Later
  // refusals come after in was filled, and the caller must then ignore it.
  EntryInput typed = design;
  if (o.given.type && !ParseWheelType(o.type, typed.WheelType))
    return Usage("bad wheel type '" + o.type + "' (0..6 or UNC IDX TWO TWI GRA BIN CUS)");
  if (o.given.tracks) typed.NumTracksText = o.tracks;
  if (o.given.od) typed.ODText = o.od;
  if (o.given.id) typed.IDText = o.id;
  if (o.given.ppi) typed.PixInText = o.ppi;
  if (o.given.direction) typed.Direction = o.ccw ? 1 : 0;
  if (o.given.negative) typed.NegImage = o.negative;
  // Set whatever the design holds, because numbers typed as options use the full stop.
  typed.DecimalSep = '.';
  // Row texts count from 1, the list from 0. Two -r options over a design with five rows replace
  // rows 1 and 2, and the other three keep the design's text.
  for (size_t k = 0; k < o.rows.size(); ++k) typed.RowText[k + 1] = o.rows[k];
  // Marks are only added here: a row the design already marks stays marked, since no option takes
  // a mark away. Repeating a row sets the same mark again.
  for (int32_t row : o.noCode) typed.NoCode[row] = true;
  in = ArrangeEntries(typed);

  // The rows and marks of the command line must be ones the window offers.
  const int32_t type = typed.WheelType;
  int32_t n = 0;
  // Returning true accepts the command line, not the entries: a track count such as "abc" is left
  // for validation to report as an invalid entry instead of a usage error.
  if (!ParseInteger(typed.NumTracksText, n)) return true;  // the window arranges no rows
  // The arrangement is worked out from the typed count to learn which rows take input. The checks
  // below compare with its Count, which can be higher than n where the wheel type has a minimum.
  const TrackRowsArrangement a = ArrangeTrackRows(type, n);
  if (!a.CountInRange) return true;  // every row hidden; validation reports the count

  // The type may come from a design without passing ParseWheelType, so its range is tested before
  // it indexes the captions.
  const std::string typeName =
      type >= 0 && type < kWheelTypeCount ? std::string("a \"") + kWheelTypeCaptions[type] + "\" wheel"
                                          : std::string("a wheel of no type");
  const std::string rowCount =
      std::to_string(a.Count) + (a.Count == 1 ? " track row" : " track rows");
  for (size_t k = 0; k < o.rows.size(); ++k) {
    const int32_t row = static_cast<int32_t>(k) + 1;
    // Tested before the row's state is read, so a row beyond the count gets the message about the
    // count rather than one about the wheel type.
    if (row > a.Count)
      return Usage("-r for track row " + std::to_string(row) + ", but the wheel has only " +
                   rowCount);
    const TrackRowState& r = a.Rows[row];
    // A read-only row holds a value set by the wheel type, as with Gray and Binary cell counts, so
    // a text for it is refused instead of silently dropped.
    if (!r.EditVisible || r.EditReadOnly)
      return Usage("track row " + std::to_string(row) + " of " + typeName +
                   " takes no entry (-r)");
  }
  for (int32_t row : o.noCode) {
    const TrackRowState& r = a.Rows[row];
    if (row > a.Count)
      return Usage("--no-code for track row " + std::to_string(row) + ", but the wheel has only " +
                   rowCount);
    // Both are needed: a row may show the mark and still not let it be changed.
    if (!r.NoCodeVisible || !r.NoCodeEnabled)
      return Usage("track row " + std::to_string(row) + " of " + typeName +
                   " cannot be marked \"No Code\"");
  }
  return true;
}

}  // namespace tarvex
