// The thumbnail: the reduced preview, the sample pictures and when each is
// shown.
#include <QtTest>

#include <QPushButton>

#include <cmath>

#include "TarvexTest.h"
#include "forms/TThumbImage.h"
#include "wheel/SettingsCodec.h"

namespace {

bool Black(const QImage& img, int x, int y) { return img.pixel(x, y) == qRgb(0, 0, 0); }
bool White(const QImage& img, int x, int y) { return img.pixel(x, y) == qRgb(255, 255, 255); }

// The one-track wheel of four cells, 0101: the second and fourth cells,
// upper-left and lower-right, are filled.
void EnterFourCells(TWindowFixture& w) { w.Enter(0, "1", "2.0", "0.5", "1200", {"4"}); }

}  // namespace

class TestPreview : public QObject {
  Q_OBJECT

 private slots:
  void fourCellPreview();
  void negativePreviewUsesTheWidePen();
  void fullSizeNegativeUsesTheNarrowPen();
  void failedValidationKeepsTheThumbnail();
  void entryChangeKeepsThePreview();
  void wheelTypeShowsItsSamplePicture();
  void embeddedSamplesAreTheCommittedFiles();
  void typeOutsideTheTableShowsNothing();
  void startUpPicture();
  void buttonAndCtrlWPreview();
};

void TestPreview::fourCellPreview() {
  TWindowFixture w(TWindowFixture::Shown);
  EnterFourCells(w);
  QVERIFY(w->DrawPreview());
  const QImage& t = w->imgThumb->Picture();
  QCOMPARE(t.size(), QSize(144, 144));

  // The wheel's centre is 576 / 8 = 72; the ring runs from the hole (144 / 8
  // = 18) to the rim (574 / 8). Away from the circles and the cell edges on
  // the axes every thumbnail pixel has the colour of its quarter.
  int checked = 0;
  for (int y = 0; y < 144; ++y) {
    for (int x = 0; x < 144; ++x) {
      const double dx = x + 0.5 - 72, dy = 72 - (y + 0.5);
      const double r = std::hypot(dx, dy);
      if (std::abs(dx) < 2 || std::abs(dy) < 2) continue;
      if (r > 21 && r < 70) {
        const bool filled = (dx < 0) == (dy > 0);  // upper-left or lower-right
        QVERIFY2(filled ? Black(t, x, y) : White(t, x, y), qPrintable(QString("%1,%2").arg(x).arg(y)));
        ++checked;
      } else if (r < 16 || r > 74) {
        QVERIFY2(White(t, x, y), qPrintable(QString("%1,%2").arg(x).arg(y)));  // hole, paper
      }
    }
  }
  QVERIFY(checked > 10000);
  // Thin black lines survive the reduction: the rim, the hole's edge, the
  // cross-hair through the hole's centre.
  QVERIFY(Black(t, 72, 0));
  QVERIFY(Black(t, 72 + 18, 72) || Black(t, 72 + 17, 72));
  QVERIFY(Black(t, 72, 72 - 10) || Black(t, 71, 72 - 10));
  QVERIFY(w.dialogs.Messages.isEmpty());
  QVERIFY(w.dialogs.Errors.isEmpty());
}

void TestPreview::negativePreviewUsesTheWidePen() {
  TWindowFixture w(TWindowFixture::Shown);
  EnterFourCells(w);
  w->cbxNegImage->setChecked(true);
  QVERIFY(w->DrawPreview());
  const QImage& t = w->imgThumb->Picture();
  // White ink on black paper: the filled quarters are white.
  QVERIFY(White(t, 40, 40));
  QVERIFY(Black(t, 104, 40));
  // White lines survive only where they cover whole 8 x 8 blocks: the
  // 18-pixel cross-hair (567..585) covers columns 71 and 72 inside the hole,
  // which a 3-pixel one never could.
  QVERIFY(White(t, 71, 62));
  QVERIFY(White(t, 72, 62));
  QVERIFY(Black(t, 66, 62));  // the hole's paper beside it
  // So does the rim near the top: an 18-pixel outline around radius 574
  // reaches from the edge to row 11.
  QVERIFY(White(t, 72, 0));
}

void TestPreview::fullSizeNegativeUsesTheNarrowPen() {
  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(0, "1", "2.0", "0.5", "100", {"4"});  // side 200, centre 100
  w->cbxNegImage->setChecked(true);
  QVERIFY(w->mnuGenerateWheelClick());
  const tarvex::MonoImage& img = *w->WheelBmp;
  QCOMPARE(img.Width(), 200);
  // The cross-hair's vertical bar, 3 pixels of white ink inside the black hole.
  QCOMPARE(img.Pixel(100, 90), tarvex::Color::White);
  QCOMPARE(img.Pixel(96, 90), tarvex::Color::Black);
  QCOMPARE(img.Pixel(104, 90), tarvex::Color::Black);
}

void TestPreview::failedValidationKeepsTheThumbnail() {
  TWindowFixture w(TWindowFixture::Shown);
  EnterFourCells(w);
  QVERIFY(w->DrawPreview());
  const QImage before = w->imgThumb->Picture().copy();
  w->edIDBox->setText("3");
  QVERIFY(!w->DrawPreview());
  QCOMPARE(w.dialogs.Messages, QStringList{"OD must be greater than ID"});
  QCOMPARE(w->imgThumb->Picture(), before);
  QVERIFY(!w->WheelAllocated);
}

void TestPreview::entryChangeKeepsThePreview() {
  TWindowFixture w(TWindowFixture::Shown);
  EnterFourCells(w);
  QVERIFY(w->DrawPreview());
  QVERIFY(w->mnuGenerateWheelClick());
  QVERIFY(w->WheelCurrent);
  const QImage before = w->imgThumb->Picture().copy();
  w->cbxNegImage->setChecked(true);
  QCOMPARE(w->imgThumb->Picture(), before);
  QVERIFY(!w->WheelCurrent);
}

void TestPreview::wheelTypeShowsItsSamplePicture() {
  TWindowFixture w(TWindowFixture::Shown);
  EnterFourCells(w);
  QVERIFY(w->DrawPreview());
  for (int type : {4, 0, 6, 1}) {
    w->rgpWheelType->SetItemIndex(type);
    const QImage sample(QStringLiteral(":/samples/%1.bmp").arg(tarvex::kWheelTypeCodes[type]));
    QCOMPARE(sample.size(), QSize(144, 144));
    QCOMPARE(w->imgThumb->Picture(), sample.convertToFormat(QImage::Format_RGB32));
  }
  // Cyan round the wheel, as the sample pictures have it.
  QCOMPARE(w->imgThumb->Picture().pixel(143, 0), qRgb(0, 255, 255));
  QVERIFY(w.dialogs.Errors.isEmpty());
}

void TestPreview::embeddedSamplesAreTheCommittedFiles() {
  TWindowFixture w(TWindowFixture::Shown);  // registers the pictures
  for (const char* code : tarvex::kWheelTypeCodes) {
    const QByteArray embedded = ReadAll(QStringLiteral(":/samples/%1.bmp").arg(code));
    const QByteArray committed =
        ReadAll(QStringLiteral(TARVEX_SOURCE_DIR "/resources/samples/%1.bmp").arg(code));
    QVERIFY2(!embedded.isEmpty(), code);
    QVERIFY2(embedded == committed, code);
  }
}

void TestPreview::typeOutsideTheTableShowsNothing() {
  TWindowFixture w(TWindowFixture::Shown);
  EnterFourCells(w);
  QVERIFY(w->DrawPreview());
  const QImage before = w->imgThumb->Picture().copy();
  for (int type : {7, -1, 255}) w->ShowSamplePicture(type);
  QCOMPARE(w->imgThumb->Picture(), before);
  QVERIFY(w.dialogs.Errors.isEmpty());
  QVERIFY(w.dialogs.Messages.isEmpty());
}

// A fresh start shows the sample picture of "Unencoded"; a stored type
// outside the table (an edited settings file) raises no error, and start-up
// goes on to the end.
void TestPreview::startUpPicture() {
  {
    TWindowFixture w(TWindowFixture::Shown);
    QVERIFY(w->imgThumb->HasPicture());
    QCOMPARE(w->imgThumb->Picture(),
             QImage(":/samples/UNC.bmp").convertToFormat(QImage::Format_RGB32));
  }
  QTemporaryDir dir;
  tarvex::Settings stored;
  stored.WheelType = 9;
  const auto bytes = tarvex::EncodeSettings(stored);
  QFile file(dir.filePath(tarvex::kSettingsFileName));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  file.close();
  TTestDialogs dialogs;
  TMain main(&dialogs, dir.path());
  // A type outside the table selects none and shows no picture.
  QCOMPARE(main.rgpWheelType->ItemIndex(), -1);
  QVERIFY(!main.imgThumb->HasPicture());
  QVERIFY(dialogs.Errors.isEmpty());
  QVERIFY(dialogs.Messages.isEmpty());
  QVERIFY(!main.WheelAllocated && !main.WheelCurrent);
  QCOMPARE(main.edBMPSizeBox->text(), QStringLiteral("0.7"));  // the rest of start-up ran
}

void TestPreview::buttonAndCtrlWPreview() {
  TWindowFixture w(TWindowFixture::Shown);
  QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
  EnterFourCells(w);
  const QImage sample = w->imgThumb->Picture().copy();
  QTest::mouseClick(w->btnValidate, Qt::LeftButton);
  const QImage preview = w->imgThumb->Picture().copy();
  QVERIFY(preview != sample);
  QVERIFY(Black(preview, 40, 40));

  w->rgpWheelType->SetItemIndex(4);  // back to a sample picture
  w->edNumTracksBox->setText("3");
  QCOMPARE(w->imgThumb->Picture(), QImage(":/samples/GRA.bmp").convertToFormat(QImage::Format_RGB32));
  w->activateWindow();
  w->edODBox->setFocus();
  QTest::keyClick(w->edODBox, Qt::Key_W, Qt::ControlModifier);
  QVERIFY(White(w->imgThumb->Picture(), 143, 0));  // a preview: no cyan
  QCOMPARE(w->edODBox->text(), QStringLiteral("2.0"));
}

TARVEX_TEST_MAIN(TestPreview, QLocale::c())
#include "tst_preview.moc"
