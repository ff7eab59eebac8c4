// The full-size image and its two flags: how often it is drawn and released
// for the sequences of the save and print commands, and the size estimate.
#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

#include "TarvexTest.h"

namespace {

// The steps the print command takes before its printer setup: the preview,
// then the full-size image unless it is current.
bool PrintLike(TMain& m) { return m.PrepareWheelImage(QStringLiteral("printed")); }

// The save command takes the same steps and clears WheelCurrent after writing.
bool SaveLike(TMain& m) {
  if (!m.PrepareWheelImage(QStringLiteral("saved"))) return false;
  m.WheelCurrent = false;
  return true;
}

void EnterSmallWheel(TWindowFixture& w) { w.Enter(0, "1", "2.0", "0.5", "100", {"4"}); }

}  // namespace

class TestFlags : public QObject {
  Q_OBJECT

 private slots:
  void sequences_data();
  void sequences();
  void imageIsCreatedOnceAndReused();
  void unparsableDiameterKeepsTheImage();
  void failedValidationChangesNoFlag();
  void imageSideZero();
  void imageWithoutMemoryIsReported();
  void estimate_data();
  void estimate();
  void estimateWithCommaLocale();
};

// Steps: p print, s save, g generate, e an entry change (Negative box),
// k a key typed into a track box, o outer diameter change, r resolution
// change.
void TestFlags::sequences_data() {
  QTest::addColumn<QString>("steps");
  QTest::addColumn<int>("generations");
  QTest::addColumn<int>("releases");
  QTest::addColumn<bool>("allocated");
  QTest::addColumn<bool>("current");

  QTest::newRow("print, print") << "pp" << 1 << 0 << true << true;
  QTest::newRow("save, save") << "ss" << 2 << 0 << true << false;
  QTest::newRow("print, save, print") << "psp" << 2 << 0 << true << true;
  QTest::newRow("print, entry change, print") << "pep" << 2 << 0 << true << true;
  QTest::newRow("print, key typed, print") << "pkp" << 2 << 0 << true << true;
  QTest::newRow("generate, OD change") << "go" << 1 << 1 << false << false;
  QTest::newRow("generate, OD change, print") << "gop" << 2 << 1 << true << true;
  QTest::newRow("generate, resolution change, OD change") << "gro" << 1 << 1 << false << false;
  QTest::newRow("entry change only") << "e" << 0 << 0 << false << false;
}

void TestFlags::sequences() {
  QFETCH(QString, steps);
  QFETCH(int, generations);
  QFETCH(int, releases);
  QFETCH(bool, allocated);
  QFETCH(bool, current);

  TWindowFixture w(TWindowFixture::Shown);
  EnterSmallWheel(w);
  QCOMPARE(w->GenerationCount, 0);
  QVERIFY(!w->WheelAllocated && !w->WheelCurrent);
  for (QChar step : steps) {
    switch (step.toLatin1()) {
      case 'p': QVERIFY(PrintLike(*w.window)); break;
      case 's': QVERIFY(SaveLike(*w.window)); break;
      case 'g': QVERIFY(w->mnuGenerateWheelClick()); break;
      case 'e': w->cbxNegImage->setChecked(!w->cbxNegImage->isChecked()); break;
      case 'k': QTest::keyClick(w->edTrack[1], Qt::Key_4); w->edTrack[1]->setText("4"); break;
      case 'o': w->edODBox->setText(w->edODBox->text() == "2.0" ? "2.5" : "2.0"); break;
      case 'r': w->edPixInBox->setText(w->edPixInBox->text() == "100" ? "150" : "100"); break;
    }
  }
  QCOMPARE(w->GenerationCount, generations);
  QCOMPARE(w->ReleaseCount, releases);
  QCOMPARE(w->WheelAllocated, allocated);
  QCOMPARE(w->WheelBmp != nullptr, allocated);
  QCOMPARE(w->WheelCurrent, current);
  QCOMPARE(QGuiApplication::overrideCursor(), nullptr);  // hourglass restored
  QVERIFY(w.dialogs.Messages.isEmpty());
  QVERIFY(w.dialogs.Errors.isEmpty());
}

void TestFlags::imageIsCreatedOnceAndReused() {
  TWindowFixture w(TWindowFixture::Shown);
  EnterSmallWheel(w);
  QVERIFY(w->mnuGenerateWheelClick());
  const tarvex::MonoImage* first = w->WheelBmp.get();
  QCOMPARE(first->Width(), 200);
  w->cbxNegImage->setChecked(true);
  w->edIDBox->setText("1.0");  // no change handler: the image stays
  QVERIFY(w->mnuGenerateWheelClick());
  QCOMPARE(w->WheelBmp.get(), first);
  QCOMPARE(w->GenerationCount, 2);
  QCOMPARE(w->ReleaseCount, 0);
  // Changing the outer diameter releases it once; a second change has
  // nothing left to release.
  w->edODBox->setText("2.5");
  w->edODBox->setText("3.0");
  QCOMPARE(w->ReleaseCount, 1);
  QVERIFY(!w->WheelBmp);
  QVERIFY(w->mnuGenerateWheelClick());
  QCOMPARE(w->WheelBmp->Width(), 300);
}

void TestFlags::unparsableDiameterKeepsTheImage() {
  TWindowFixture w(TWindowFixture::Shown);
  EnterSmallWheel(w);
  QVERIFY(PrintLike(*w.window));
  w->edODBox->clear();
  QVERIFY(w->edBMPSizeBox->text().isEmpty());
  QVERIFY(w->WheelAllocated);
  QVERIFY(!w->WheelCurrent);
  QCOMPARE(w->ReleaseCount, 0);
  QTest::keyClicks(w->edODBox, "2");
  QCOMPARE(w->edBMPSizeBox->text(), QLocale().toString(0.0, 'f', 1));  // 200^2 / 8e6 = 0.005
  QVERIFY(!w->WheelAllocated);
  QCOMPARE(w->ReleaseCount, 1);
}

void TestFlags::failedValidationChangesNoFlag() {
  TWindowFixture w(TWindowFixture::Shown);
  EnterSmallWheel(w);
  QVERIFY(PrintLike(*w.window));
  const tarvex::MonoImage* image = w->WheelBmp.get();
  w->edTrack[1]->setText("0");
  QVERIFY(!w->WheelCurrent);
  QVERIFY(!w->mnuGenerateWheelClick());
  QCOMPARE(w.dialogs.Messages, QStringList{"Missing or invalid track data"});
  // Not drawn, not released, still out of date.
  QVERIFY(w->WheelAllocated && !w->WheelCurrent);
  QCOMPARE(w->ReleaseCount, 0);
  QCOMPARE(w->WheelBmp.get(), image);
  QCOMPARE(w->GenerationCount, 1);
}

void TestFlags::imageSideZero() {
  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(0, "1", "0.2", "0.15", "1", {"4"});  // 0.2 pixels round to 0
  QVERIFY(w->mnuGenerateWheelClick());
  QVERIFY(w->WheelAllocated && w->WheelCurrent);
  QCOMPARE(w->WheelBmp->Width(), 0);
  QVERIFY(w.dialogs.Errors.isEmpty());
}

// The largest image (28800 x 28800, 104 MB) with too little address space
// left: the error box reports it, the image stays allocated but not current,
// the hourglass is gone and a later generation works again.
void TestFlags::imageWithoutMemoryIsReported() {
  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(0, "1", "2.4", "0.5", "12000", {"4"});
  rlimit before{};
  QVERIFY(getrlimit(RLIMIT_AS, &before) == 0);
  long pages = 0;
  {
    QFile statm(QStringLiteral("/proc/self/statm"));
    QVERIFY(statm.open(QIODevice::ReadOnly));
    pages = statm.readLine().split(' ').value(0).toLong();
  }
  QVERIFY(pages > 0);
  rlimit tight = before;
  tight.rlim_cur = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (32u << 20);
  QVERIFY(setrlimit(RLIMIT_AS, &tight) == 0);
  const bool drawn = w->mnuGenerateWheelClick();
  setrlimit(RLIMIT_AS, &before);

  QVERIFY(!drawn);
  QCOMPARE(w.dialogs.Errors.size(), 1);
  QVERIFY(w.dialogs.Errors.first().contains(QStringLiteral("28800 x 28800")));
  QVERIFY(w->WheelAllocated);
  QVERIFY(!w->WheelCurrent);
  QCOMPARE(w->GenerationCount, 0);
  QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

  w->edPixInBox->setText("100");  // releases the empty image
  QVERIFY(w->mnuGenerateWheelClick());
  QCOMPARE(w->WheelBmp->Width(), 240);
}

void TestFlags::estimate_data() {
  QTest::addColumn<QString>("ppi");
  QTest::addColumn<QString>("od");
  QTest::addColumn<QString>("shown");
  QTest::newRow("defaults") << "1200" << "2.0" << "0.7";
  QTest::newRow("largest image") << "12000" << "2.4" << "103.7";
  QTest::newRow("zero resolution") << "0" << "2.0" << "0.0";
  QTest::newRow("resolution unreadable") << "12x" << "2.0" << "";
  QTest::newRow("diameter empty") << "1200" << "" << "";
  QTest::newRow("diameter error text") << "1200" << " > 0.1" << "";
}

void TestFlags::estimate() {
  QFETCH(QString, ppi);
  QFETCH(QString, od);
  QFETCH(QString, shown);
  TWindowFixture w(TWindowFixture::Shown);
  w->edODBox->setText(od);
  w->edPixInBox->setText(ppi);
  w->edODBox->setText(od);
  QCOMPARE(w->edBMPSizeBox->text(), shown);
}

void TestFlags::estimateWithCommaLocale() {
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  {
    TWindowFixture w(TWindowFixture::Shown);
    w->edODBox->setText("2,4");
    w->edPixInBox->setText("12000");
    QCOMPARE(w->edBMPSizeBox->text(), QStringLiteral("103,7"));
    w->edODBox->setText("2.4");  // not a number in this locale
    QVERIFY(w->edBMPSizeBox->text().isEmpty());
  }
  QLocale::setDefault(before);
}

TARVEX_TEST_MAIN(TestFlags, QLocale::c())
#include "tst_flags.moc"
