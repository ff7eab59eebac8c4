// Times printing a wheel to a PDF file through the window's own Print
// command, and the black-wins stretch alone, with the memory each takes.
//
//   print-bench print DIA DPI OUT.pdf [--before]
//       An 8-track "Absolute Postion Gray Code" wheel, DIA inches across at
//       2400 pixels per inch, printed at DPI dots per inch onto a page that
//       holds it. One line: the print image's side, its bytes at one bit a
//       dot, the time of the Print command, and the peak resident memory
//       during it above what the process held before (the wheel image
//       itself). --before prints the way it was done before: the stretched
//       image turned into 24-bit RGB and painted, same place, same engine.
//   print-bench stretch DIA DPI [RUNS]
//       The same wheel stretched to DPI: the stretch that tests every target
//       pixel on its own (as it was) against the one that follows the black
//       runs of each row, in turns; medians in milliseconds, and whether the
//       two images are byte-identical.
// Run each case in a process of its own (bench/print.sh does), so that the
// peak memory is that case's.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "forms/Dialogs.h"
#include "forms/TRadioGroup.h"
#include "forms/frmMain.h"
#include "render/PrintGeometry.h"
#include "render/Reduce.h"
#include "render/Spans.h"

namespace {

// A field of /proc/self/status in kilobytes (VmRSS, VmHWM).
long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0 && line[n] == ':') return std::stol(line.substr(n + 1));
  return -1;
}

// Starts a new peak: the kernel's high-water mark of resident memory
// becomes the current resident size.
void ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

// The page of the benchmark: A4 where the wheel fits on it, otherwise a
// square sheet an inch larger than the wheel.
QPageSize PageFor(double dia) {
  if (dia <= 7.0) return QPageSize(QPageSize::A4);
  return QPageSize(QSizeF(dia + 1, dia + 1), QPageSize::Inch, QStringLiteral("bench"),
                   QPageSize::ExactMatch);
}

class TBenchDialogs final : public TDialogs {
 public:
  TBenchDialogs(QString pdf, int dpi, double dia) : pdf_(std::move(pdf)), dpi_(dpi), dia_(dia) {}
  void ShowMessage(QWidget*, const QString& text) override { Fail(text); }
  void ShowError(QWidget*, const QString& text) override { Fail(text); }
  bool Confirm(QWidget*, const QString&) override { return true; }
  QString RunSaveDialog(QFileDialog&) override { return {}; }
  bool RunPrinterSetup(QWidget*, QPrinter& printer, tarvex::PrintOptions&) override {
    Setup(printer, pdf_, dpi_, dia_);
    return true;
  }
  void RunPrintPreview(QWidget*, QPrinter&, tarvex::PrintOptions&, const PaintPage&) override {}
  static void Setup(QPrinter& printer, const QString& pdf, int dpi, double dia) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setResolution(dpi);
    printer.setPageSize(PageFor(dia));
  }
  static void Fail(const QString& text) {
    std::fprintf(stderr, "print-bench: %s\n", qPrintable(text));
    std::exit(1);
  }

 private:
  QString pdf_;
  int dpi_;
  double dia_;
};

// The window with the benchmark's wheel entered and its full-size image drawn.
void EnterWheel(TMain& w, double dia) {
  w.rgpWheelType->SetItemIndex(tarvex::wtGray);
  w.edNumTracksBox->setText(QStringLiteral("8"));
  w.edODBox->setText(QString::number(dia, 'f', 1).replace('.', w.DecimalSeparator()));
  w.edIDBox->setText(QStringLiteral("0") + w.DecimalSeparator() + QStringLiteral("5"));
  w.edPixInBox->setText(QStringLiteral("2400"));
  if (!w.mnuGenerateWheelClick() || !w.WheelBmp) TBenchDialogs::Fail(QStringLiteral("no wheel"));
}

// The stretch as it was (render/Reduce.cpp before it followed the black
// runs), kept word for word: every target pixel tests its source columns on
// its own.
namespace before {
struct Range {
  int32_t first, last;
};
Range Cover(int64_t t, int64_t s, int64_t n) {
  const int64_t a = t * s / n;
  if (n >= s) return {static_cast<int32_t>(a), static_cast<int32_t>(a + 1)};  // repeat
  return {static_cast<int32_t>(a), static_cast<int32_t>((t + 1) * s / n)};
}

// acc &= row over n bytes: a white bit survives only when white in both, so
// black wins.
void AndInto(uint8_t* acc, const uint8_t* row, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t a, b;
    std::memcpy(&a, acc + i, 8);
    std::memcpy(&b, row + i, 8);
    a &= b;
    std::memcpy(acc + i, &a, 8);
  }
  for (; i < n; ++i) acc[i] &= row[i];
}

// True when every pixel first .. last-1 of the row is white.
bool AllWhite(const uint8_t* row, int32_t nbytes, int32_t first, int32_t last) {
  const int32_t len = last - first;
  if (len <= 56) {
    const uint64_t w = tarvex::spans::LoadBE(row, first >> 3, nbytes) << (first & 7);
    return (~w >> (64 - len)) == 0;
  }
  return tarvex::spans::FindNext(row, nbytes, first, last, tarvex::Color::Black) == last;
}

void StretchBlackWins(const tarvex::MonoImage& src, tarvex::MonoImage& dst) {
  const int32_t sw = src.Width(), sh = src.Height();
  const int32_t tw = dst.Width(), th = dst.Height();
  if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0) return;
  const size_t sstride = src.Stride(), tstride = dst.Stride();
  const int32_t snbytes = static_cast<int32_t>(sstride);

  std::vector<Range> cols;
  const bool sameWidth = sw == tw;
  const bool eighth = sw == 8 * static_cast<int64_t>(tw);  // the thumbnail: whole bytes
  if (!sameWidth && !eighth) {
    cols.resize(static_cast<size_t>(tw));
    for (int32_t x = 0; x < tw; ++x) cols[x] = Cover(x, sw, tw);
  }

  std::vector<uint8_t> acc(sstride);
  Range prev{-1, -1};
  for (int32_t ty = 0; ty < th; ++ty) {
    uint8_t* trow = dst.Row(ty);
    const Range rows = Cover(ty, sh, th);
    if (rows.first == prev.first && rows.last == prev.last) {  // a repeated row
      std::memcpy(trow, dst.Row(ty - 1), tstride);
      continue;
    }
    prev = rows;
    const uint8_t* line = src.Row(rows.first);
    if (rows.last - rows.first > 1) {
      std::memcpy(acc.data(), line, sstride);
      for (int32_t y = rows.first + 1; y < rows.last; ++y) AndInto(acc.data(), src.Row(y), sstride);
      line = acc.data();
    }
    if (sameWidth) {
      std::memcpy(trow, line, tstride);  // pad bits are zero in the source as well
      continue;
    }
    std::memset(trow, 0, tstride);
    if (eighth) {
      for (int32_t x = 0; x < tw; ++x)
        if (line[x] == 0xFF) trow[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
      continue;
    }
    for (int32_t x = 0; x < tw; ++x)
      if (AllWhite(line, snbytes, cols[x].first, cols[x].last))
        trow[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
  }
}
}  // namespace before

// The print as it was: the stretched image as 24-bit RGB, painted at the
// one copy's place.
double PrintBefore(TMain& w, const QString& pdf, int dpi, double dia) {
  QPrinter printer(QPrinter::HighResolution);
  TBenchDialogs::Setup(printer, pdf, dpi, dia);
  QElapsedTimer clock;
  clock.start();
  const tarvex::PrintPlacement place = tarvex::ComputePrintPlacement(
      dpi, dpi, printer.width(), printer.height(), w.WheelDef.OuterDia);
  tarvex::MonoImage stretched;
  if (!stretched.Resize(int(place.W), int(place.H))) TBenchDialogs::Fail("no memory");
  tarvex::StretchBlackWins(*w.WheelBmp, stretched);
  QImage rgb(stretched.Width(), stretched.Height(), QImage::Format_RGB888);
  if (rgb.isNull()) TBenchDialogs::Fail("no memory for the 24-bit image");
  for (int y = 0; y < rgb.height(); ++y) {
    const uint8_t* src = stretched.Row(y);
    uint8_t* dst = rgb.scanLine(y);
    for (int x = 0; x < rgb.width(); ++x) {
      const uint8_t c = (src[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
      dst[3 * x] = dst[3 * x + 1] = dst[3 * x + 2] = c;
    }
  }
  stretched = tarvex::MonoImage();
  QPainter painter(&printer);
  painter.setRenderHint(QPainter::LosslessImageRendering, true);
  painter.drawImage(QRect(int(place.X), int(place.Y), rgb.width(), rgb.height()), rgb);
  painter.end();
  return clock.elapsed();
}

int PrintCase(TMain& w, double dia, int dpi, const QString& pdf, bool before) {
  EnterWheel(w, dia);
  w.DrawPreview();
  const long rssBefore = StatusKb("VmRSS");
  ResetPeak();
  QElapsedTimer clock;
  clock.start();
  double ms;
  if (before) {
    ms = PrintBefore(w, pdf, dpi, dia);
  } else {
    w.mnuPrintClick();
    ms = clock.elapsed();
  }
  const long peak = StatusKb("VmHWM");
  const int64_t side = tarvex::ComputePrintPlacement(dpi, dpi, 0, 0, float(dia)).W;
  const double imageMb = double((side + 31) / 32 * 4) * double(side) / 1e6;
  const double deltaMb = (peak - rssBefore) / 1024.0;
  std::printf("%4.1f in  %4d dpi  %5lld x %-5lld  1-bit image %7.1f MB  %s  print %7.0f ms  "
              "peak above before %7.1f MB (%4.1f x the image)\n",
              dia, dpi, static_cast<long long>(side), static_cast<long long>(side), imageMb,
              before ? "24-bit" : " 1-bit", ms, deltaMb, deltaMb / imageMb);
  return 0;
}

int StretchCase(TMain& w, double dia, int dpi, int runs) {
  EnterWheel(w, dia);
  const int64_t side = tarvex::ComputePrintPlacement(dpi, dpi, 0, 0, float(dia)).W;
  tarvex::MonoImage a, b;
  if (!a.Resize(int(side), int(side)) || !b.Resize(int(side), int(side)))
    TBenchDialogs::Fail("no memory");
  std::vector<double> perPixel, runsBased;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer clock;
    clock.start();
    before::StretchBlackWins(*w.WheelBmp, a);
    perPixel.push_back(clock.nsecsElapsed() / 1e6);
    clock.restart();
    tarvex::StretchBlackWins(*w.WheelBmp, b);
    runsBased.push_back(clock.nsecsElapsed() / 1e6);
  }
  std::sort(perPixel.begin(), perPixel.end());
  std::sort(runsBased.begin(), runsBased.end());
  const bool same = std::memcmp(a.Bits(), b.Bits(), a.ByteCount()) == 0;
  const double p = perPixel[runs / 2], r = runsBased[runs / 2];
  std::printf("%4.1f in  %5d x %-5d -> %5lld x %-5lld  per pixel %8.1f ms  black runs %7.1f ms  "
              "%5.1f x faster  %s\n",
              dia, w.WheelBmp->Width(), w.WheelBmp->Height(), static_cast<long long>(side),
              static_cast<long long>(side), p, r, p / r,
              same ? "byte-identical" : "DIFFERENT");
  return same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 4 || (args[1] != "print" && args[1] != "stretch") ||
      (args[1] == "print" && args.size() < 5)) {
    std::fprintf(stderr, "usage: print-bench print DIA DPI OUT.pdf [--before]\n"
                         "       print-bench stretch DIA DPI [RUNS]\n");
    return 2;
  }
  const double dia = args[2].toDouble();
  const int dpi = args[3].toInt();
  QTemporaryDir settings;
  TBenchDialogs dialogs(args.size() > 4 ? args[4] : QString(), dpi, dia);
  TMain w(&dialogs, settings.path());
  if (args[1] == "print") return PrintCase(w, dia, dpi, args[4], args.contains("--before"));
  return StretchCase(w, dia, dpi, args.size() > 4 ? std::max(1, args[4].toInt()) : 5);
}
