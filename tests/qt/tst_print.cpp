// "Print": the wheel at true size on a real QPrinter writing PDF, checked with
// pdfimages (the embedded image, lossless, W x H) and Ghostscript (where it
// lands on the page); the question, No and Cancel; one generation for two prints.
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>

#include "TarvexTest.h"
#include "PrintCheck.h"
#include "render/PrintGeometry.h"
#include "render/Reduce.h"

class TestPrint : public QObject {
  Q_OBJECT

 private slots:
  void init() { scratch = std::make_unique<QTemporaryDir>(); }
  void printsAtTrueSizeCentred_data();
  void printsAtTrueSizeCentred();
  void noAndCancelBeginNoDocument_data();
  void noAndCancelBeginNoDocument();
  void printingTwiceDrawsOnce();
  void unwritableOutputIsReported();
  void emptyImageIsNotPrinted();
  void printImageTooLargeIsReported();

 private:
  // The printer setup answered as "Print to File (PDF)" at dpi on A4.
  std::function<bool(QPrinter&)> ToPdf(const QString& pdf, int dpi) {
    return [pdf, dpi](QPrinter& p) {
      p.setOutputFormat(QPrinter::PdfFormat);
      p.setOutputFileName(pdf);
      p.setResolution(dpi);
      p.setPageSize(QPageSize(QPageSize::A4));
      p.setPageOrientation(QPageLayout::Portrait);
      return true;
    };
  }
  std::unique_ptr<QTemporaryDir> scratch;
};

void TestPrint::printsAtTrueSizeCentred_data() {
  QTest::addColumn<QString>("od");
  QTest::addColumn<QString>("ppi");
  QTest::addColumn<int>("dpi");
  QTest::addColumn<int>("side");  // W = H on the printer
  // 1200 image pixels per inch reduced to the printer's 600, black wins.
  QTest::newRow("2 in, 1200 ppi on 600 dpi") << "2.0"
                                             << "1200" << 600 << 1200;
  // Fewer image pixels than printer dots: enlarged by repeating pixels.
  QTest::newRow("1.5 in, 300 ppi on 600 dpi") << "1.5"
                                              << "300" << 600 << 900;
  // Wider and taller than the printable area (798 x 1141 at 100 dpi): X and
  // Y negative, the image cut evenly at the area's edges.
  QTest::newRow("12 in on 100 dpi A4") << "12.0"
                                       << "100" << 100 << 1200;
}

void TestPrint::printsAtTrueSizeCentred() {
  QFETCH(QString, od);
  QFETCH(QString, ppi);
  QFETCH(int, dpi);
  QFETCH(int, side);
  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(1, "2", od, "0.5", ppi, {"10"});  // an index wheel: no symmetry to hide a flip
  const QString pdf = scratch->filePath("wheel.pdf");
  w.dialogs.PrinterSetup = ToPdf(pdf, dpi);
  w->mnuPrintClick();
  QVERIFY2(w.dialogs.Errors.isEmpty(), qPrintable(w.dialogs.Errors.join('\n')));
  QCOMPARE(w.dialogs.Questions,
           QStringList{QStringLiteral("Attempting to print using %1 pixels/in horizontal "
                                      "resolution, %1 pixels/in vertical resolution.  Proceed?")
                           .arg(dpi)});
  QVERIFY(w->WheelCurrent);  // printing leaves it set
  QVERIFY(!WaitCursorShown());
  QVERIFY(!w.dialogs.CursorAtBox.contains(true));
  QVERIFY(QFileInfo(pdf).size() > 0);

  const auto images = ListPdfImages(pdf);
  if (!images) QSKIP("pdfimages (poppler-utils) is not available");
  QCOMPARE(images->size(), 1);
  QCOMPARE(images->first().Width, side);
  QCOMPARE(images->first().Height, side);
  // One bit a dot: the image is black and white, and 24 bits of it at
  // 12 in and 2400 dpi (2.5 GB) would not even reach the PDF engine.
  QCOMPARE(images->first().Color, QStringLiteral("gray"));
  QCOMPARE(images->first().Bpc, 1);
  QVERIFY2(images->first().Encoding != "jpeg", "the image was re-encoded lossily");

  // Where it must land: centred on the printable area, whose top-left on
  // the sheet is the page rectangle's.
  QPrinter& printer = *w->dlgPrinterSetup;
  const QRect area(printer.pageRect(QPrinter::DevicePixel).topLeft().toPoint(),
                   QSize(printer.width(), printer.height()));
  const tarvex::PrintPlacement place = tarvex::ComputePrintPlacement(
      dpi, dpi, printer.width(), printer.height(), w->WheelDef.OuterDia);
  QCOMPARE(place.W, side);
  tarvex::MonoImage expected;
  QVERIFY(expected.Resize(side, side));
  tarvex::StretchBlackWins(*w->WheelBmp, expected);

  const QImage page = RasterisePage(pdf, dpi, scratch->filePath("page.pgm"));
  if (page.isNull()) QSKIP("Ghostscript (gs) is not available");
  const auto offset =
      FindPicture(page, expected, area.topLeft() + QPoint(int(place.X), int(place.Y)), area);
  QVERIFY2(offset.has_value(), "the printed image is not at (X, Y) within one dot");
  qInfo("image at (X, Y) = (%lld, %lld), off by (%d, %d)", static_cast<long long>(place.X),
        static_cast<long long>(place.Y), offset->x(), offset->y());
  // Nothing outside the image, nor outside the printable area (within the
  // dot a fractional margin may round to).
  const QRect imageOnPage(area.topLeft() + QPoint(int(place.X), int(place.Y)) + *offset,
                          QSize(side, side));
  QVERIFY(WhiteOutside(page, (imageOnPage & area).adjusted(-1, -1, 1, 1)));
}

void TestPrint::noAndCancelBeginNoDocument_data() {
  QTest::addColumn<bool>("setupOk");
  QTest::newRow("Cancel in the printer setup") << false;
  QTest::newRow("No to the question") << true;
}

void TestPrint::noAndCancelBeginNoDocument() {
  QFETCH(bool, setupOk);
  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(0, "1", "1.0", "0.5", "300", {"12"});
  const QString pdf = scratch->filePath("never.pdf");
  const auto toPdf = ToPdf(pdf, 300);
  w.dialogs.PrinterSetup = [&](QPrinter& p) { return toPdf(p) && setupOk; };
  w.dialogs.Answers = {false};
  w->mnuPrintClick();
  QCOMPARE(w.dialogs.PrinterSetups, 1);
  QCOMPARE(w.dialogs.Questions.size(), setupOk ? 1 : 0);
  QVERIFY(!QFileInfo::exists(pdf));
  QVERIFY(w.dialogs.Errors.isEmpty());
  QVERIFY(!WaitCursorShown());
}

void TestPrint::printingTwiceDrawsOnce() {
  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(0, "1", "1.0", "0.5", "300", {"12"});
  const QString pdf = scratch->filePath("twice.pdf");
  w.dialogs.PrinterSetup = ToPdf(pdf, 300);
  const int before = w->GenerationCount;
  w->mnuPrintClick();
  w->mnuPrintClick();
  QCOMPARE(w->GenerationCount, before + 1);
  QCOMPARE(w.dialogs.PrinterSetups, 2);
  QVERIFY(w.dialogs.Errors.isEmpty());
  // A save in between marks the image stale: the next print draws again.
  w.dialogs.SavePath = scratch->filePath("between.bmp");
  w->mnuSaveWheelAsClick();
  w->mnuPrintClick();
  QCOMPARE(w->GenerationCount, before + 2);
}

void TestPrint::unwritableOutputIsReported() {
  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(0, "1", "1.0", "0.5", "300", {"12"});
  const QString pdf = scratch->filePath("no such folder/wheel.pdf");
  w.dialogs.PrinterSetup = ToPdf(pdf, 300);
  w->mnuPrintClick();
  QCOMPARE(w.dialogs.Errors.size(), 1);
  QVERIFY(!WaitCursorShown());
  QCOMPARE(w.dialogs.CursorAtBox.last(), false);
}

void TestPrint::emptyImageIsNotPrinted() {
  // 1 ppi x 0.2 in: a 0-pixel wheel image, which would print a blank page.
  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(0, "1", "0.2", "0.15", "1", {"4"});
  w.dialogs.PrinterSetup = ToPdf(scratch->filePath("blank.pdf"), 300);
  w->mnuPrintClick();
  QCOMPARE(w.dialogs.Messages.size(), 1);
  QCOMPARE(w.dialogs.PrinterSetups, 0);
  QVERIFY(!QFileInfo::exists(scratch->filePath("blank.pdf")));
}

void TestPrint::printImageTooLargeIsReported() {
  // 2000 in at 1 ppi is a small image, but 1,200,000 dots square on the
  // printer: reported, nothing printed, the cursor back.
  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(0, "1", "2000", "0.5", "1", {"4"});
  const QString pdf = scratch->filePath("huge.pdf");
  w.dialogs.PrinterSetup = ToPdf(pdf, 600);
  w->mnuPrintClick();
  QCOMPARE(w.dialogs.Errors.size(), 1);
  QVERIFY2(w.dialogs.Errors.first().contains("1200000 x 1200000"),
           qPrintable(w.dialogs.Errors.first()));
  QVERIFY(!QFileInfo::exists(pdf));
  QVERIFY(!WaitCursorShown());
}

TARVEX_TEST_MAIN(TestPrint)
#include "tst_print.moc"
