// tarvex-render: the headless renderer. Takes the entries as texts, exactly
// as they are typed into the window, arranges the track rows as the window
// does, validates them with the window's rules and writes the wheel as a
// one-bit BMP file (or to standard output for "-o -"), or a vector file (SVG,
// PDF, DXF, Gerber) at true size; with --report also its wheel report. The
// report's warnings go to stderr in every run that gets past validation.
//
// Exit status: 0 written; 1 usage error; 2 invalid entries (the window's
// report on stderr); 3 the image is empty, cannot be allocated or cannot be
// written; 4 the design file cannot be read.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>
#include <string>
#if defined(__GLIBC__)
#include <malloc.h>  // mallopt
#endif

#include "io/DesignFile.h"
#include "io/FileWriter.h"
#include "render/BmpWriter.h"
#include "render/HelperThreads.h"
#include "render/MonoImage.h"
#include "render/PrintGeometry.h"
#include "render/Reduce.h"
#include "render/Thumbnail.h"
#include "render/uDrawWheel.h"
#include "report/ReportFormats.h"
#include "report/WheelReport.h"
#include "tools/RenderOptions.h"
#include "vector/VectorFiles.h"
#include "vector/WheelShapes.h"
#include "wheel/EntryRules.h"
#include "wheel/NumParse.h"
#include "wheel/WheelDef.h"

using namespace tarvex;

namespace {

constexpr int kExitUsage = 1;
constexpr int kExitInvalid = 2;
constexpr int kExitOutput = 3;
constexpr int kExitDesign = 4;

int Usage(const std::string& message) {
  std::fprintf(stderr, "tarvex-render: %s\nTry 'tarvex-render --help'.\n", message.c_str());
  return kExitUsage;
}

const char* EntryName(int32_t box) {
  switch (box) {
    case ebNumTracks: return "track count";
    case ebOD: return "outer diameter";
    case ebID: return "inner diameter";
    case ebPixIn: return "pixels per inch";
  }
  return "entry";
}

int ReportInvalid(const EntryReport& r) {
  switch (r.Kind) {
    case EntryError::EditBox:
      std::fprintf(stderr, "%s: %s\n", EntryName(r.Box), r.Text.c_str());
      break;
    case EntryError::IDGreater: std::fprintf(stderr, "%s\n", kIDGreaterText); break;
    case EntryError::TooLarge: std::fprintf(stderr, "%s\n", kTooLargeText); break;
    case EntryError::TrackData: std::fprintf(stderr, "%s\n", kTrackDataText); break;
    case EntryError::None: break;
  }
  return kExitInvalid;
}

int WriteImage(const MonoImage& image, const std::string& path) {
  std::string reason;
  switch (WriteBmpFile(image, path, &reason)) {
    case BmpWriteResult::Ok:
      return 0;
    case BmpWriteResult::EmptyImage:
      std::fprintf(stderr, "The image is empty (0 x 0 pixels); nothing was written.\n");
      return kExitOutput;
    case BmpWriteResult::Failed:
      break;
  }
  if (path == kStandardOutputPath)
    std::fprintf(stderr, "tarvex-render: cannot write to standard output: %s\n", reason.c_str());
  else
    std::fprintf(stderr, "tarvex-render: cannot write '%s': %s\n", path.c_str(), reason.c_str());
  return kExitOutput;
}

// The warnings on stderr, then the report to its file or stdout.
// A vector file has no pixels: the image's warnings (narrow cells, ink
// shares) stay in the report file then.
int ShowReport(const WheelReport& report, const RenderOptions& o, bool imageWarnings) {
  WheelReport shown;
  for (const ReportWarning& w : report.Warnings)
    if (imageWarnings || !IsImageWarning(w)) shown.Warnings.push_back(w);
  const std::string warnings = ReportWarningsText(shown);
  if (!warnings.empty()) std::fputs(warnings.c_str(), stderr);
  if (!o.haveReport) return 0;
  ReportFormat format = ReportFormat::Text;
  if (!ReportFormatForPath(o.report, format)) return Usage("bad report file name");
  const std::string text = FormatReport(report, format);
  if (o.report == "-") {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
      std::fprintf(stderr, "tarvex-render: cannot write the report to stdout\n");
      return kExitOutput;
    }
    return 0;
  }
  std::string reason;
  if (!WriteOutputFile(o.report, text, &reason)) {
    std::fprintf(stderr, "tarvex-render: cannot write '%s': %s\n", o.report.c_str(), reason.c_str());
    return kExitOutput;
  }
  return 0;
}

// The wheel report, worked out on a thread of its own while the image is
// drawn: neither depends on the other, and the report takes about as long
// as drawing a small image. The thread starts away from the drawing's
// processor (SideThread). Whichever comes to it first works it out: a
// new thread can take milliseconds to be given a processor, and the
// drawing may be done by then. With one thread for the drawing (--threads
// 1, a one-core machine), or no thread to be had, it is worked out at once.
class ReportAside {
 public:
  explicit ReportAside(const WheelDef& def) : def_(def) {
    if (HelperThreads::DefaultHelpers() < 1) {
      Work();
      return;
    }
    try {
      thread_ = std::make_unique<SideThread>([this] { Work(); }, kStackBytes);
    } catch (...) {  // std::system_error, std::bad_alloc
      Work();
    }
  }
  ~ReportAside() = default;
  ReportAside(const ReportAside&) = delete;
  ReportAside& operator=(const ReportAside&) = delete;

  // The report, once it is done; what making it threw is thrown here.
  const WheelReport& Get() {
    Work();
    thread_.reset();  // joined
    if (error_) std::rethrow_exception(error_);
    return report_;
  }

 private:
  void Work() {
    if (taken_.exchange(true)) return;  // the other thread has it
    try {
      report_ = MakeWheelReport(def_);
    } catch (...) {
      error_ = std::current_exception();
    }
  }

  // The report's work needs little stack; the default would reserve 8 MB
  // of address space beside the image.
  static constexpr size_t kStackBytes = size_t{1} << 20;

  const WheelDef& def_;
  std::atomic<bool> taken_{false};
  WheelReport report_;
  std::exception_ptr error_;
  std::unique_ptr<SideThread> thread_;
};

int AllocationFailed(int64_t side) {
  std::fprintf(stderr, "tarvex-render: cannot allocate a %lld x %lld image\n",
               static_cast<long long>(side), static_cast<long long>(side));
  return kExitOutput;
}

// The runs a bias closed or filled, one line a track: the first few runs
// by their cells and a count of the rest.
void ReportRuns(const std::vector<ClosedRun>& runs, const char* verb, const char* state) {
  constexpr size_t kListed = 4;
  for (size_t at = 0; at < runs.size();) {
    size_t end = at;
    while (end < runs.size() && runs[end].Track == runs[at].Track) ++end;
    const size_t count = end - at;
    const bool one = count == 1 && runs[at].FirstCell == runs[at].LastCell;
    std::string cells = one ? "cell " : "cells ";
    for (size_t k = 0; k < std::min(count, kListed); ++k) {
      const ClosedRun& c = runs[at + k];
      cells += (k == 0 ? "" : ", ") + std::to_string(c.FirstCell);
      if (c.LastCell != c.FirstCell) cells += " to " + std::to_string(c.LastCell);
    }
    if (count > kListed) cells += " and " + std::to_string(count - kListed) + " more runs";
    std::fprintf(stderr, "tarvex-render: track %d: the bias %s %s; %s %s\n", runs[at].Track, verb,
                 cells.c_str(), one ? "it is" : "they are", state);
    at = end;
  }
}

// The vector file. The entries pass the window's rules except the image-side
// limit, which no vector file needs.
int WriteVector(const WheelDef& def, const OutputChoice& out, const std::string& path) {
  if (out.shape.LineMm > MaxLineMm(def)) {
    std::fprintf(stderr,
                 "tarvex-render: a line of %g mm is wider than the wheel's ring of %g mm from "
                 "the hole to the outer edge; nothing was written\n",
                 out.shape.LineMm, MaxLineMm(def));
    return kExitInvalid;
  }
  const WheelShapes shapes = MakeWheelShapes(def, out.shape);
  if (!shapes.Closed.empty() && shapes.Runs.empty()) {
    std::fprintf(stderr,
                 "tarvex-render: the bias of %g mm closes every run of filled cells; nothing "
                 "was written\n",
                 out.shape.BiasMm);
    return kExitInvalid;
  }
  if (shapes.OpenRuns > 0 && static_cast<int64_t>(shapes.Swallowed.size()) == shapes.OpenRuns) {
    std::fprintf(stderr,
                 "tarvex-render: the bias of %g mm fills every open cell; the wheel would carry "
                 "no code; nothing was written\n",
                 out.shape.BiasMm);
    return kExitInvalid;
  }
  ReportRuns(shapes.Closed, "closes", "left out");
  ReportRuns(shapes.Swallowed, "fills the open", "ink now");
  std::string contents, reason;
  if (!MakeVectorFile(shapes, out.format, out.paper, contents, &reason)) {
    std::fprintf(stderr, "tarvex-render: no %s file: %s\n", VectorFormatName(out.format),
                 reason.c_str());
    return kExitInvalid;
  }
  if (!WriteOutputFile(path, contents, &reason)) {
    std::fprintf(stderr, "tarvex-render: cannot write '%s': %s\n", path.c_str(), reason.c_str());
    return kExitOutput;
  }
  return 0;
}

// The layout of the page as text: one line a wheel copy, stroke or text box.
void PrintSheetLayout(const WheelDef& def, const PrintChoice& p) {
  // The texts as 7 pt type would take them: a line of 10 pt, 0.55 em a
  // character (the window measures them in the printer's own font).
  const std::string caption =
      PrintCaption(kWheelTypeCaptions[def.WheelType], def.OuterDia, def.InnerDia, def.PixPerIn,
                   def.NumTracks, p.dx, "YYYY-MM-DD");
  const int64_t lineH = p.dy * 10 / 72, charW = p.dx * 7 * 55 / (72 * 100);
  const MarkTextSizes text{static_cast<int64_t>(caption.size()) * charW, lineH, 5 * charW, lineH};
  const PrintSheet s = LayOutPrintSheet(p.dx, p.dy, p.pw, p.ph, def.OuterDia,
                                        {p.scaleMarks, p.fillSheet, p.mirror}, text);
  auto line = [](const char* what, const DotRect& r) {
    std::printf("%s %lld %lld %lld %lld\n", what, static_cast<long long>(r.X),
                static_cast<long long>(r.Y), static_cast<long long>(r.W),
                static_cast<long long>(r.H));
  };
  for (const DotRect& w : s.Wheels) line("wheel", w);
  if (s.MarksWanted && !s.MarksShown) std::printf("marks left out: no room\n");
  if (!s.MarksShown) return;
  for (const DotRect& r : s.Strokes) line("stroke", r);
  line("bar-50mm", s.MetricBar);
  line("bar-2in", s.InchBar);
  line("label-50mm", s.MetricLabel);
  line("label-2in", s.InchLabel);
  line("caption", s.Caption);
}

// The print image: the wheel stretched to the printer's dots, black wins,
// mirrored when asked; the sheet's layout on stdout when asked.
int WritePrint(const WheelDef& def, const MonoImage& wheel, const PrintChoice& p,
               const std::string& path) {
  const PrintPlacement place = ComputePrintPlacement(p.dx, p.dy, 0, 0, def.OuterDia);
  if (place.W <= 0 || place.H <= 0 || place.W > 100000 || place.H > 100000) {
    std::fprintf(stderr, "tarvex-render: a print image of %lld x %lld dots; 1 to 100000 a side\n",
                 static_cast<long long>(place.W), static_cast<long long>(place.H));
    return kExitInvalid;
  }
  MonoImage printImage;
  if (!printImage.Resize(static_cast<int>(place.W), static_cast<int>(place.H)))
    return AllocationFailed(std::max(place.W, place.H));
  StretchBlackWins(wheel, printImage);
  if (p.mirror) MirrorRows(MonoRows::Of(printImage));
  if (p.sheet) PrintSheetLayout(def, p);
  return WriteImage(printImage, path);
}

// The BMP: the thumbnail, the full-size image or the print image. The report
// is worked out meanwhile, from before the image takes its memory (the
// kernel handing out the pages of a middle-sized image takes as long as
// the report); everything either prints comes out as if the report came
// first: its warnings and file, then the image's own messages.
int WriteRaster(const WheelDef& def, const RenderOptions& o, const PrintChoice& print) {
  const int64_t side = o.preview ? kThumbnailSide : ImageSide(def.PixPerIn, def.OuterDia);  // at most 28800
  ReportAside report(def);
  MonoImage image;
  int64_t unallocated = 0;  // the side of an image that could not be had
  if (side != 0 && !image.Resize(static_cast<int>(side), static_cast<int>(side))) unallocated = side;
  std::exception_ptr drawError;
  try {
    if (unallocated == 0 && side != 0) {
      if (!o.preview) TDrawWheel(def).Draw(image, 3);
      else if (!DrawThumbnail(def, image)) unallocated = kThumbnailScale * kThumbnailSide;
    }
  } catch (...) {
    drawError = std::current_exception();
  }
  if (const int status = ShowReport(report.Get(), o, true); status != 0) return status;
  if (drawError) std::rethrow_exception(drawError);
  if (unallocated != 0) return AllocationFailed(unallocated);
  if (o.preview) return WriteImage(image, o.output);
  if (side == 0) {
    std::fprintf(stderr, "The image is empty (0 x 0 pixels); nothing was written.\n");
    return kExitOutput;
  }
  if (!print.image) {
    if (print.mirror) MirrorRows(MonoRows::Of(image));
    return WriteImage(image, o.output);
  }
  return WritePrint(def, image, print, o.output);
}

int Render(int argc, char** argv) {
  RenderOptions o;
  std::string error;
  switch (ParseRenderOptions(argc, argv, o, error)) {
    case ParseStatus::Help:
      std::fputs(kRenderHelp, stdout);
      return 0;
    case ParseStatus::Usage:
      return Usage(error);
    case ParseStatus::Go:
      break;
  }
  EntryInput in;
  OutputChoice out;
  PrintChoice print;
  if (!ResolveOutput(o, out, error)) return Usage(error);
  if (!ResolvePrint(o, out, print, error)) return Usage(error);
  if (o.threads > 0) HelperThreads::SetThreads(o.threads);
  if (o.haveDesign) {
    EntryInput design;
    std::string note;
    if (!ReadDesignFile(o.design, design, error, &note)) {
      std::fprintf(stderr, "tarvex-render: cannot read the design '%s': %s\n", o.design.c_str(),
                   error.c_str());
      return kExitDesign;
    }
    if (!note.empty())
      std::fprintf(stderr, "tarvex-render: note: '%s': %s\n", o.design.c_str(), note.c_str());
    if (!MakeEntryInput(o, design, in, error)) return Usage(error);
  } else if (!MakeEntryInput(o, in, error)) {
    return Usage(error);
  }
  if (o.haveSaveDesign) {
    if (!WriteDesignFile(o.saveDesign, in, error)) {
      std::fprintf(stderr, "tarvex-render: cannot write '%s': %s\n", o.saveDesign.c_str(),
                   error.c_str());
      return kExitOutput;
    }
    if (!o.haveOutput && !o.haveReport) return 0;
  }

  WheelDef def;
  EntryReport report;
  if (!ValidateEntries(in, def, report, !out.vector)) return ReportInvalid(report);
  if (!o.haveOutput || out.vector) {
    if (const int status = ShowReport(MakeWheelReport(def), o, !out.vector); status != 0)
      return status;
    if (!o.haveOutput) return 0;
    return WriteVector(def, out, o.output);
  }
  return WriteRaster(def, o, print);
}

}  // namespace

// Running out of memory or of threads while drawing or writing ends in
// exit status 3 with the reason, never in an abort. (A helper thread that
// cannot start is no error at all: the drawing does its share itself.)
int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // Every thread allocates from the one heap: an arena of its own would
  // reserve 64 MB of address space for each helper and for the report's
  // thread, and under a limit on the address space a larger limit could
  // then fail where a smaller one let the drawing through.
  mallopt(M_ARENA_MAX, 1);
  // Blocks of 128 KB and more straight from the system and back to it when
  // freed: by default the allocator raises that bound as large blocks are
  // freed and then keeps the tables and vectors of a dense wheel beside
  // the image after their use (megabytes of the peak).
  mallopt(M_MMAP_THRESHOLD, 128 << 10);
#endif
  InstallOutputCleanup();  // an interrupted write leaves no temporary file
  try {
    return Render(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "tarvex-render: cannot allocate memory for the drawing\n");
  } catch (const std::system_error& e) {
    std::fprintf(stderr, "tarvex-render: %s\n", e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tarvex-render: cannot draw the wheel: %s\n", e.what());
  }
  return kExitOutput;
}
