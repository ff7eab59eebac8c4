// Benchmark of the design files: saving and opening the largest design (a
// "Custom" wheel of 8 tracks of 100,000 cells) in the window and in the core,
// against the floor of writing and reading the same bytes as a plain file,
// runs paired (floor, design, floor, design, ...). Prints medians in ms.
//
//   design-bench [RUNS]      (offscreen unless QT_QPA_PLATFORM is set)
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "forms/frmMain.h"
#include "io/DesignFile.h"
#include "io/FileWriter.h"
#include "wheel/DesignCodec.h"

namespace {

double Ms(const std::function<void()>& run) {
  const auto t0 = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The largest design: every track of a custom wheel at its most cells.
tarvex::EntryInput Largest(unsigned seed) {
  tarvex::EntryInput e = tarvex::DefaultDesignEntries();
  e.WheelType = tarvex::wtCustom;
  e.NumTracksText.assign(1, '8');  // assigning a literal trips a false -Wrestrict in g++ 12
  std::mt19937 random(seed);
  for (int i = 1; i <= tarvex::kMaxTracks; ++i) {
    e.RowText[i].resize(tarvex::kMaxTrackCells);
    for (char& c : e.RowText[i]) c = random() & 1 ? '1' : '0';
  }
  return e;
}

std::string ReadPlain(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void Row(const char* what, const std::vector<double>& floor, const std::vector<double>& runs) {
  const double f = Median(floor), m = Median(runs);
  std::printf("%-34s %9.2f %9.2f %9.2f\n", what, m, f, m / f);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  QTemporaryDir dir;
  const std::string a = QFile::encodeName(dir.filePath(QStringLiteral("a.tarvex"))).toStdString();
  const std::string b = QFile::encodeName(dir.filePath(QStringLiteral("b.tarvex"))).toStdString();
  const std::string plain = QFile::encodeName(dir.filePath(QStringLiteral("plain"))).toStdString();
  std::string error, json;
  if (!tarvex::WriteDesignFile(a, Largest(1), error) || !tarvex::WriteDesignFile(b, Largest(2), error) ||
      !tarvex::EncodeDesign(Largest(1), json, error)) {
    std::fprintf(stderr, "design-bench: %s\n", error.c_str());
    return 1;
  }
  std::printf("largest design: %zu bytes, %d runs\n", json.size(), runs);
  std::printf("%-34s %9s %9s %9s\n", "", "median ms", "floor ms", "ratio");

  // The floor: the same bytes written with the same writer and read back.
  auto floorWrite = [&] { (void)tarvex::WriteOutputFile(plain, json, &error); };
  auto floorRead = [&] { (void)ReadPlain(plain); };

  std::vector<double> fw, fr, cw, cr;
  const tarvex::EntryInput largest = Largest(1);
  for (int i = 0; i < runs; ++i) {
    fw.push_back(Ms(floorWrite));
    cw.push_back(Ms([&] { (void)tarvex::WriteDesignFile(a, largest, error); }));
    fr.push_back(Ms(floorRead));
    cr.push_back(Ms([&] {
      tarvex::EntryInput e;
      (void)tarvex::ReadDesignFile(a, e, error);
    }));
  }
  Row("core: write the design", fw, cw);
  Row("core: read the design", fr, cr);

  // The window: its entries saved (read from the controls, written), and a
  // design opened into the controls, the two designs in turn so that every
  // box changes.
  TMain window(nullptr, dir.path());
  if (!window.OpenDesign(QFile::decodeName(b.c_str()))) return 1;
  std::vector<double> fws, ws, fro, wo;
  for (int i = 0; i < runs; ++i) {
    fws.push_back(Ms(floorWrite));
    ws.push_back(Ms([&] { (void)tarvex::WriteDesignFile(plain, window.ReadEntries(), error); }));
    fro.push_back(Ms(floorRead));
    wo.push_back(Ms([&] { (void)window.OpenDesign(QFile::decodeName((i % 2 ? b : a).c_str())); }));
  }
  if (window.edTrack[8]->text().size() != tarvex::kMaxTrackCells) return 1;
  Row("window: save the design", fws, ws);
  Row("window: open the design", fro, wo);
  return 0;
}
