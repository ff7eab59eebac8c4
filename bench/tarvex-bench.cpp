// Times the renderer and the BMP writer on the preview and on the largest
// wheel, and reports the peak resident memory of the process.
//
//   tarvex-bench [-n RUNS] [-o DIR] [--only preview|largest|previews]
//
// The preview is the 8-track "Absolute Postion Gray Code" wheel at
// 1152 x 1152, pen 3, reduced to 144 x 144 (its "draw" figure holds the
// sizing of the enlarged image and the reduction as well); the largest wheel is the same
// wheel at 12000 pixels per inch, 2.4 inches outer and 0.5 inner diameter:
// 28800 x 28800, pen 3. "previews" draws the thumbnail of every wheel type
// on 8 tracks, entered as in the window (tarvex-render's options). Figures
// are medians of the runs, in milliseconds.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "render/BmpWriter.h"
#include "render/MonoImage.h"
#include "render/Thumbnail.h"
#include "render/uDrawWheel.h"
#include "report/WheelReport.h"
#include "tools/RenderOptions.h"
#include "wheel/EntryRules.h"
#include "wheel/WheelDef.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double PeakRssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;  // ru_maxrss is in kilobytes
}

// The 8-track Gray wheel: character v + 1 of track t is bit t - 1 of the
// Gray code of v.
tarvex::WheelDef GrayWheel(int tracks, float od, float id, int ppi) {
  tarvex::WheelDef d;
  d.WheelType = tarvex::wtGray;
  d.NumTracks = tracks;
  d.OuterDia = od;
  d.InnerDia = id;
  d.PixPerIn = ppi;
  const int n = 1 << tracks;
  for (int t = 1; t <= tracks; ++t) {
    d.TrackCells[t] = n;
    for (int v = 0; v < n; ++v) d.TrackData[t] += ((v ^ (v >> 1)) >> (t - 1)) & 1 ? '1' : '0';
  }
  return d;
}

struct Figures {
  std::vector<double> size, draw, write;
};

void Report(const char* name, int side, const Figures& f) {
  std::printf("%-8s %6d x %-6d  size+clear %7.2f  draw %7.2f", name, side, side, Median(f.size),
              Median(f.draw));
  std::printf("  write %7.2f ms (median of %zu)\n", Median(f.write), f.draw.size());
}

// The thumbnail of each wheel type on 8 tracks, drawn from the entries as
// typed: in-process draw time (sizing, drawing, reducing).
int PreviewTypes(int runs) {
  const std::string custom = std::string(64, '1') + "0101010110";
  const std::vector<std::vector<std::string>> wheels = {
      {"UNC", "1024", "1024", "1024", "1024", "1024", "1024", "1024", "1024"},
      {"IDX", "1024"}, {"TWO", "1024"}, {"TWI", "1024"}, {"GRA"}, {"BIN"},
      {"CUS", custom, custom, custom, custom, custom, custom, custom, custom}};
  for (const auto& w : wheels) {
    tarvex::RenderOptions o;
    o.type = w[0];
    o.tracks = "8";
    o.od = "2.4";
    o.id = "0.5";
    o.ppi = "12000";
    o.rows.assign(w.begin() + 1, w.end());
    tarvex::EntryInput in;
    tarvex::WheelDef def;
    tarvex::EntryReport report;
    std::string error;
    if (!tarvex::MakeEntryInput(o, in, error) || !tarvex::ValidateEntries(in, def, report)) {
      std::fprintf(stderr, "%s: the entries do not validate\n", w[0].c_str());
      return 1;
    }
    std::vector<double> draw, made;
    for (int r = 0; r < runs; ++r) {
      tarvex::MonoImage thumb;
      if (!thumb.Resize(tarvex::kThumbnailSide, tarvex::kThumbnailSide)) return 1;
      auto t0 = Clock::now();
      if (!tarvex::DrawThumbnail(def, thumb)) return 1;
      draw.push_back(Ms(t0, Clock::now()));
    }
    // The report tarvex-render works out beside the drawing (its drawn ink
    // at the design's full size), timed apart.
    for (int r = 0; r < runs; ++r) {
      auto t0 = Clock::now();
      const tarvex::WheelReport wheelReport = tarvex::MakeWheelReport(def);
      made.push_back(Ms(t0, Clock::now()));
    }
    std::printf("preview  %s 8 tracks  draw %6.2f ms  report %6.2f ms (median of %d)\n",
                w[0].c_str(), Median(draw), Median(made), runs);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::string dir = "/tmp";
  std::string only;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "-n") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "-o") && i + 1 < argc) dir = argv[++i];
    else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) only = argv[++i];
    else {
      std::fprintf(stderr, "usage: %s [-n RUNS] [-o DIR] [--only preview|largest|previews]\n",
                   argv[0]);
      return 2;
    }
  }
  std::string reason;
  if (only == "previews") return PreviewTypes(runs);

  if (only.empty() || only == "preview") {
    const tarvex::WheelDef def = GrayWheel(8, 2.4f, 0.5f, 480);
    Figures f;
    for (int r = 0; r < runs; ++r) {
      tarvex::MonoImage thumb;
      auto t0 = Clock::now();
      if (!thumb.Resize(tarvex::kThumbnailSide, tarvex::kThumbnailSide)) return 1;
      auto t1 = Clock::now();
      // The scratch image is sized, drawn and reduced in one step.
      if (!tarvex::DrawThumbnail(def, thumb)) return 1;
      auto t2 = Clock::now();
      if (tarvex::WriteBmpFile(thumb, dir + "/tarvex-bench-preview.bmp", &reason) !=
          tarvex::BmpWriteResult::Ok) {
        std::fprintf(stderr, "write failed: %s\n", reason.c_str());
        return 1;
      }
      auto t3 = Clock::now();
      f.size.push_back(Ms(t0, t1));
      f.draw.push_back(Ms(t1, t2));
      f.write.push_back(Ms(t2, t3));
    }
    Report("preview", 1152, f);
  }

  if (only.empty() || only == "largest") {
    const tarvex::WheelDef def = GrayWheel(8, 2.4f, 0.5f, 12000);
    Figures f;
    tarvex::MonoImage img;  // reused, as the window reuses its full-size image
    const std::string out = dir + "/tarvex-bench-largest.bmp";
    for (int r = 0; r < runs; ++r) {
      auto t0 = Clock::now();
      if (!img.Resize(28800, 28800)) return 1;  // the first run also touches fresh pages
      auto t1 = Clock::now();
      tarvex::TDrawWheel(def).Draw(img, 3);
      std::remove(out.c_str());  // as a fresh save would: no old file to release first
      auto t2 = Clock::now();
      if (tarvex::WriteBmpFile(img, out, &reason) != tarvex::BmpWriteResult::Ok) {
        std::fprintf(stderr, "write failed: %s\n", reason.c_str());
        return 1;
      }
      auto t3 = Clock::now();
      if (r == 0) std::printf("largest  first sizing (fresh pages) %.2f ms\n", Ms(t0, t1));
      f.size.push_back(Ms(t0, t1));
      f.draw.push_back(Ms(t1, t2));
      f.write.push_back(Ms(t2, t3));
    }
    Report("largest", 28800, f);
    std::remove(out.c_str());
  }
  std::printf("peak RSS %.1f MB\n", PeakRssMb());
  return 0;
}
