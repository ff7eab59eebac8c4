// Printing through a real spooler: a private CUPS scheduler with one cups-pdf
// queue (tests/cups/private-cups.sh, root only). The wheel printed by the
// Print command comes out of the spooler as a PDF whose image is W x H,
// lossless, at (X, Y) of the printable area.
#include <pwd.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

#include "TarvexTest.h"
#include "PrintCheck.h"
#include "render/PrintGeometry.h"
#include "render/Reduce.h"

namespace {

const char* const kQueue = "TestPDF";
QString g_cupsDir;        // the private scheduler's folder; empty when not running
QString g_whyNotRunning;  // the reason, for the skip message

QString Script() { return QStringLiteral(TARVEX_SOURCE_DIR "/tests/cups/private-cups.sh"); }

bool RunScript(const QString& verb, QString* output) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("/bin/sh"), {Script(), verb});
  const bool ok =
      p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  if (output) *output = QString::fromLocal8Bit(p.readAll());
  return ok;
}

// Starts the private scheduler before the application exists, so that the
// CUPS client library of the print support sees CUPS_SERVER from the start.
void StartPrivateCups() {
  if (geteuid() != 0) {
    g_whyNotRunning = QStringLiteral("the private CUPS scheduler needs root");
    return;
  }
  if (QStandardPaths::findExecutable(QStringLiteral("cupsd"), {"/usr/sbin", "/sbin"}).isEmpty()) {
    g_whyNotRunning =
        QStringLiteral("cupsd is not installed (cups-daemon, printer-driver-cups-pdf)");
    return;
  }
  const QString dir = QStringLiteral("/tmp/tarvex-cups-%1").arg(getpid());
  qputenv("CUPS_PRIV", dir.toLocal8Bit());
  qputenv("CUPS_QUEUE", kQueue);
  qputenv("CUPS_SERVER", (dir + QStringLiteral("/run/cups.sock")).toLocal8Bit());
  QString out;
  if (!RunScript(QStringLiteral("start"), &out)) {
    RunScript(QStringLiteral("stop"), nullptr);
    QDir(dir).removeRecursively();
    g_whyNotRunning = QStringLiteral("the private CUPS scheduler did not start: ") + out.trimmed();
    return;
  }
  g_cupsDir = dir;
}

void StopPrivateCups() {
  if (g_cupsDir.isEmpty()) return;
  RunScript(QStringLiteral("stop"), nullptr);
  QDir(g_cupsDir).removeRecursively();
}

// cups-pdf writes into the printing user's home, $HOME/PDF.
QString OutputFolder() {
  const passwd* pw = getpwuid(geteuid());
  return QDir(pw ? QString::fromLocal8Bit(pw->pw_dir) : QDir::homePath()).filePath("PDF");
}

QStringList JobFiles() {
  return QDir(OutputFolder()).entryList({QStringLiteral("*-job_*.pdf")}, QDir::Files);
}

// A PDF written to its end: the end-of-file marker among its last bytes.
bool PdfComplete(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() < 64) return false;
  file.seek(file.size() - 64);
  return file.read(64).contains("%%EOF");
}

}  // namespace

class TestCups : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (g_cupsDir.isEmpty()) QSKIP(qPrintable(g_whyNotRunning));
  }
  void printsThroughTheSpooler();
  void printsTheSheetThroughTheSpooler();

 private:
  // Runs the Print command on the queue at 600 dpi on A4 and waits for the
  // job's PDF: its path, or an empty string (with the failure recorded).
  QString PrintOnQueue(TWindowFixture& w);
  std::unique_ptr<QLockFile> turn_;
};

QString TestCups::PrintOnQueue(TWindowFixture& w) {
  w.dialogs.PrinterSetup = [](QPrinter& p) {
    p.setPrinterName(QString::fromLatin1(kQueue));
    p.setResolution(600);
    p.setPageSize(QPageSize(QPageSize::A4));
    return p.isValid() && p.outputFormat() == QPrinter::NativeFormat;
  };
  // cups-pdf names its file after the title and the job number, and every
  // private scheduler starts at job 1: runs on one machine take turns.
  if (!turn_) {
    turn_ = std::make_unique<QLockFile>(QDir::temp().filePath(QStringLiteral("tarvex-cups-pdf.lock")));
    turn_->setStaleLockTime(0);  // stale only when its owner is gone
    if (!turn_->tryLock(180000)) {
      qWarning("another printing test held the cups-pdf output for 3 minutes");
      return {};
    }
  }
  const QDateTime started = QDateTime::currentDateTime().addSecs(-1);

  w->mnuPrintClick();
  if (!w.dialogs.Errors.isEmpty()) {
    qWarning("%s", qPrintable(w.dialogs.Errors.join('\n')));
    return {};
  }

  // The job is done when cups-pdf has written a whole file (its last
  // bytes end the PDF) and the queue is empty.
  QString pdf;
  const auto jobDone = [&] {
    for (const QString& name : JobFiles()) {
      const QString path = QDir(OutputFolder()).filePath(name);
      if (QFileInfo(path).lastModified() >= started) pdf = path;
    }
    return !pdf.isEmpty() && PdfComplete(pdf) &&
           RunTool("lpstat", {"-o", kQueue}).trimmed().isEmpty();
  };
  if (!QTest::qWaitFor(jobDone, 60000)) {
    qWarning("no whole PDF came out of the cups-pdf queue within a minute");
    if (!pdf.isEmpty()) QFile::remove(pdf);
    return {};
  }
  return pdf;
}

void TestCups::printsThroughTheSpooler() {
  QTemporaryDir scratch;
  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(1, "2", "2.0", "0.5", "1200", {"10"});
  const QString pdf = PrintOnQueue(w);
  QVERIFY(!pdf.isEmpty());
  const auto removeJob = qScopeGuard([&] { QFile::remove(pdf); });
  QCOMPARE(w.dialogs.Questions.size(), 1);
  QVERIFY(w.dialogs.Questions.first().startsWith("Attempting to print using 600 pixels/in"));

  QPrinter& printer = *w->dlgPrinterSetup;
  const tarvex::PrintPlacement place =
      tarvex::ComputePrintPlacement(printer.logicalDpiX(), printer.logicalDpiY(), printer.width(),
                                    printer.height(), w->WheelDef.OuterDia);
  QCOMPARE(place.W, 1200);
  const auto images = ListPdfImages(pdf);
  QVERIFY2(images.has_value(), "pdfimages (poppler-utils) is needed");
  QCOMPARE(images->size(), 1);
  QCOMPARE(images->first().Width, 1200);
  QCOMPARE(images->first().Height, 1200);
  QCOMPARE(images->first().Bpc, 1);
  QVERIFY2(images->first().Encoding != "jpeg", "the spooled image was re-encoded lossily");

  tarvex::MonoImage expected;
  QVERIFY(expected.Resize(1200, 1200));
  tarvex::StretchBlackWins(*w->WheelBmp, expected);
  const QImage page = RasterisePage(pdf, 600, scratch.filePath("page.pgm"));
  QVERIFY2(!page.isNull(), "Ghostscript (gs) is needed");
  const QRect area(printer.pageRect(QPrinter::DevicePixel).topLeft().toPoint(),
                   QSize(printer.width(), printer.height()));
  const auto offset =
      FindPicture(page, expected, area.topLeft() + QPoint(int(place.X), int(place.Y)), area);
  QVERIFY2(offset.has_value(), "the spooled image is not at (X, Y) within one dot");
  qInfo("spooled page %s: image at (%lld, %lld) of the printable area, off by (%d, %d)",
        qPrintable(QFileInfo(pdf).fileName()), static_cast<long long>(place.X),
        static_cast<long long>(place.Y), offset->x(), offset->y());
}

// Scale marks and as many copies as fit on A4, then the same mirrored:
// every copy the print image at its place (flipped when mirrored), nothing
// else on the page but the marks, the bar 50 mm to a dot, one bit an image.
void TestCups::printsTheSheetThroughTheSpooler() {
  QTemporaryDir scratch;
  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(1, "2", "2.0", "0.5", "1200", {"10"});
  tarvex::MonoImage expected, flipped;
  QVERIFY(expected.Resize(1200, 1200));
  for (bool mirror : {false, true}) {
    w.dialogs.PrintOptions = tarvex::PrintOptions{true, true, mirror};
    const QString pdf = PrintOnQueue(w);
    QVERIFY(!pdf.isEmpty());
    const auto removeJob = qScopeGuard([&] { QFile::remove(pdf); });
    QPrinter& printer = *w->dlgPrinterSetup;
    const tarvex::PrintSheet sheet = w->LayOutSheet(printer, w->PrintOptions);
    QVERIFY(sheet.MarksShown);
    QCOMPARE(sheet.Wheels.size(), size_t(12));

    const auto images = ListPdfImages(pdf);
    QVERIFY2(images.has_value(), "pdfimages (poppler-utils) is needed");
    QCOMPARE(images->size(), 12);
    for (const PdfImage& image : *images) {
      QCOMPARE(image.Bpc, 1);
      QCOMPARE(image.Width, 1200);
      QVERIFY2(image.Encoding != "jpeg", "the spooled image was re-encoded lossily");
    }
    if (!mirror) {
      tarvex::StretchBlackWins(*w->WheelBmp, expected);
      flipped = Mirrored(expected);
    }
    const QImage page = RasterisePage(pdf, 600, scratch.filePath("page.pgm"));
    QVERIFY2(!page.isNull(), "Ghostscript (gs) is needed");
    const QPoint origin = printer.pageRect(QPrinter::DevicePixel).topLeft().toPoint();
    int bar = 0;
    const QString fault =
        CheckSheet(page, origin, sheet, mirror ? flipped : expected, 600, &bar);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    qInfo("spooled sheet%s: 12 copies, the 50 mm bar %d dots at 600 dpi",
          mirror ? " (mirrored)" : "", bar);
  }
}

int main(int argc, char** argv) {
  StartPrivateCups();
  const int rc = RunTarvexTest<TestCups>(argc, argv);
  StopPrivateCups();
  return rc;
}

#include "tst_cups.moc"
