// "Print": the wheel at true size on a real QPrinter writing PDF, checked with
// pdfimages (the embedded image, lossless, W x H) and Ghostscript (where it
// lands on the page); the question, No and Cancel; one generation for two prints.
#include <QDialog>
#include <QFileInfo>
#include <QRadioButton>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>

#include "TarvexTest.h"
#include "PrintCheck.h"
#include "forms/PrintOptionsTab.h"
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
  void printsTheSheetAsLaidOut_data();
  void printsTheSheetAsLaidOut();
  void marksWithoutRoomAreAnnounced();
  void previewPaintsThePageAsPrinted();
  void optionsTabInThePrintDialog();
  void previewDialogRepaintsWithTheOptions();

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

void TestPrint::printsTheSheetAsLaidOut_data() {
  QTest::addColumn<bool>("marks");
  QTest::addColumn<bool>("fill");
  QTest::addColumn<bool>("mirror");
  QTest::addColumn<int>("copies");
  QTest::newRow("scale marks, one copy") << true << false << false << 1;
  QTest::newRow("as many as fit") << false << true << false << 15;
  QTest::newRow("scale marks, as many as fit") << true << true << false << 12;
  QTest::newRow("mirrored, marks, as many as fit") << true << true << true << 12;
}

// A4 at 600 dpi, a 2 in index wheel: every copy the print image (flipped
// when mirrored) at its place, the marks off the copies, the bar 50 mm.
void TestPrint::printsTheSheetAsLaidOut() {
  QFETCH(bool, marks);
  QFETCH(bool, fill);
  QFETCH(bool, mirror);
  QFETCH(int, copies);
  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(1, "2", "2.0", "0.5", "1200", {"10"});
  const QString pdf = scratch->filePath("sheet.pdf");
  w.dialogs.PrinterSetup = ToPdf(pdf, 600);
  w.dialogs.PrintOptions = tarvex::PrintOptions{marks, fill, mirror};
  w->mnuPrintClick();
  QVERIFY2(w.dialogs.Errors.isEmpty(), qPrintable(w.dialogs.Errors.join('\n')));
  QVERIFY(w.dialogs.Questions.first().endsWith("vertical resolution.  Proceed?"));
  QCOMPARE(w->PrintOptions, (tarvex::PrintOptions{marks, fill, mirror}));  // kept for the run

  QPrinter& printer = *w->dlgPrinterSetup;
  const tarvex::PrintSheet sheet = w->LayOutSheet(printer, w->PrintOptions);
  QCOMPARE(sheet.Wheels.size(), size_t(copies));
  QCOMPARE(sheet.MarksShown, marks);
  const auto images = ListPdfImages(pdf);
  if (!images) QSKIP("pdfimages (poppler-utils) is not available");
  QCOMPARE(images->size(), copies);
  for (const PdfImage& image : *images) {
    QCOMPARE(image.Bpc, 1);
    QCOMPARE(image.Width, 1200);
  }
  tarvex::MonoImage expected;
  QVERIFY(expected.Resize(1200, 1200));
  tarvex::StretchBlackWins(*w->WheelBmp, expected);
  const QImage page = RasterisePage(pdf, 600, scratch->filePath("page.pgm"));
  if (page.isNull()) QSKIP("Ghostscript (gs) is not available");
  const QPoint origin = printer.pageRect(QPrinter::DevicePixel).topLeft().toPoint();
  int bar = 0;
  if (mirror) expected = Mirrored(expected);
  const QString fault = CheckSheet(page, origin, sheet, expected, 600, &bar);
  QVERIFY2(fault.isEmpty(), qPrintable(fault));
  if (marks) qInfo("the 50 mm bar is %d dots at 600 dpi (exactly %.2f)", bar, 50 / 25.4 * 600);
}

void TestPrint::marksWithoutRoomAreAnnounced() {
  // 7.9 in on A4 (8.27 in wide less the margins): no room beside the wheel.
  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(0, "1", "7.9", "0.5", "100", {"12"});
  const QString pdf = scratch->filePath("nomarks.pdf");
  w.dialogs.PrinterSetup = ToPdf(pdf, 100);
  w.dialogs.PrintOptions = tarvex::PrintOptions{true, false, false};
  w.dialogs.Answers = {false};
  w->mnuPrintClick();
  QCOMPARE(w.dialogs.Questions.size(), 1);
  QCOMPARE(w.dialogs.Questions.first(),
           QStringLiteral("Attempting to print using 100 pixels/in horizontal resolution, 100 "
                          "pixels/in vertical resolution.  The page has no room for the scale "
                          "marks beside the wheel: they are left out.  Proceed?"));
  QVERIFY(!QFileInfo::exists(pdf));
}

void TestPrint::previewPaintsThePageAsPrinted() {
  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(1, "2", "1.0", "0.5", "600", {"10"});
  const QString printed = scratch->filePath("printed.pdf");
  const QString previewed = scratch->filePath("previewed.pdf");
  w.dialogs.PrinterSetup = ToPdf(printed, 300);
  w.dialogs.PrintOptions = tarvex::PrintOptions{true, true, true};
  w->mnuPrintClick();
  QVERIFY2(w.dialogs.Errors.isEmpty(), qPrintable(w.dialogs.Errors.join('\n')));
  // The preview paints onto the same printer with the options of the run.
  bool leftOut = true;
  w.dialogs.PrintOptions.reset();
  w.dialogs.Preview = [&](QPrinter& printer, const tarvex::PrintOptions& options,
                          const TDialogs::PaintPage& paint) {
    printer.setOutputFileName(previewed);
    leftOut = paint(printer, options);
  };
  w->mnuPrintPreview->trigger();
  QCOMPARE(w.dialogs.Previews, 1);
  QVERIFY(!leftOut);
  QVERIFY(w.dialogs.Errors.isEmpty());
  const QImage a = RasterisePage(printed, 300, scratch->filePath("a.pgm"));
  const QImage b = RasterisePage(previewed, 300, scratch->filePath("b.pgm"));
  if (a.isNull()) QSKIP("Ghostscript (gs) is not available");
  QCOMPARE(a.size(), b.size());
  QVERIFY(a == b);
}

// The real print dialog carries the options on a tab of its own; OK keeps
// what was chosen there, Cancel what was before.
void TestPrint::optionsTabInThePrintDialog() {
  TQtDialogs dialogs;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(scratch->filePath("tab.pdf"));
  tarvex::PrintOptions options;
  bool accept = true;
  QString seen;
  const auto tabOf = [](QDialog* dialog) { return dialog->findChild<TPrintOptionsTab*>(); };
  const auto answer = [&] {
    AnswerModal<QDialog>(
        [&](QDialog* dialog) {
          TPrintOptionsTab* tab = tabOf(dialog);
          seen = QStringLiteral("%1%2%3").arg(tab->cbxScaleMarks->isChecked()).arg(
              tab->rbnFillSheet->isChecked()).arg(tab->cbxMirror->isChecked());
          tab->cbxScaleMarks->setChecked(true);
          tab->rbnFillSheet->setChecked(true);
          accept ? dialog->accept() : dialog->reject();
        },
        [&](QDialog* dialog) { return tabOf(dialog) != nullptr; });
  };
  answer();
  QVERIFY(dialogs.RunPrinterSetup(nullptr, printer, options));
  QCOMPARE(seen, QStringLiteral("000"));  // off, one copy, not mirrored
  QCOMPARE(options, (tarvex::PrintOptions{true, true, false}));
  accept = false;
  options.Mirror = true;
  answer();
  QVERIFY(!dialogs.RunPrinterSetup(nullptr, printer, options));
  QCOMPARE(seen, QStringLiteral("111"));  // the tab starts from the options of the run
  QCOMPARE(options, (tarvex::PrintOptions{true, true, true}));
}

// Qt's preview dialog with the options under the page: a change there
// paints the page again with it, and stays for the next print.
void TestPrint::previewDialogRepaintsWithTheOptions() {
  TQtDialogs dialogs;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setResolution(300);
  tarvex::PrintOptions options;
  QList<tarvex::PrintOptions> painted;
  bool found = false;
  AnswerModal<QDialog>(
      [&](QDialog* dialog) {
        TPrintOptionsTab* tab = dialog->findChild<TPrintOptionsTab*>();
        found = tab->isVisible();
        tab->cbxMirror->setChecked(true);
        QApplication::processEvents();
        dialog->reject();
      },
      [&](QDialog* dialog) {
        return dialog->findChild<TPrintOptionsTab*>() != nullptr && !painted.isEmpty();
      });
  dialogs.RunPrintPreview(nullptr, printer, options,
                          [&](QPrinter& target, const tarvex::PrintOptions& o) {
                            painted << o;
                            QPainter p(&target);
                            p.fillRect(QRect(0, 0, 10, 10), Qt::black);
                            return false;
                          });
  QVERIFY(found);
  QVERIFY(painted.size() >= 2);
  QCOMPARE(painted.first(), tarvex::PrintOptions{});
  QCOMPARE(painted.last(), (tarvex::PrintOptions{false, false, true}));
  QCOMPARE(options, (tarvex::PrintOptions{false, false, true}));
}

TARVEX_TEST_MAIN(TestPrint)
#include "tst_print.moc"
