// The settings file "Tarvex.dat" through the window: the default screen, the
// 34 bytes written on close, a restart restoring every value, fall-backs,
// short, long, broken and unwritable files, and positions off every screen.
#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QThread>
#include <QtEndian>
#include <atomic>
#include <limits>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TarvexTest.h"
#include "forms/TRadioGroup.h"
#include "wheel/SettingsCodec.h"

namespace {

QByteArray Encode(const tarvex::Settings& s) {
  const auto bytes = tarvex::EncodeSettings(s);
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

int32_t Field(const QByteArray& b, int offset) { return qFromLittleEndian<int32_t>(b.constData() + offset); }
float FloatField(const QByteArray& b, int offset) { return qFromLittleEndian<float>(b.constData() + offset); }

}  // namespace

class TestSettings : public QObject {
  Q_OBJECT

 private slots:
  void freshStart() {
    TWindowFixture f;
    TMain& w = f.Open();
    QCOMPARE(w.rgpWheelType->ItemIndex(), 0);
    QCOMPARE(w.edNumTracksBox->text(), QStringLiteral("1"));
    QCOMPARE(w.edODBox->text(), QStringLiteral("2.0"));
    QCOMPARE(w.edIDBox->text(), QStringLiteral("0.5"));
    QCOMPARE(w.edPixInBox->text(), QStringLiteral("1200"));
    QCOMPARE(w.edBMPSizeBox->text(), QStringLiteral("0.7"));
    QCOMPARE(w.rgpDirection->ItemIndex(), 0);
    QVERIFY(!w.cbxNegImage->isChecked());
    QVERIFY(w.ShowToolTips);
    QVERIFY(w.mnuToolTips->isChecked());
    // One row with a narrow count box.
    QVERIFY(!w.edTrack[1]->isHidden());
    QCOMPARE(w.edTrack[1]->width(), 42);
    QVERIFY(w.edTrack[2]->isHidden());
    QVERIFY(!w.WheelCurrent);
    QVERIFY(!w.WheelAllocated);
    QVERIFY(f.dialogs.Errors.isEmpty());
    QCOMPARE(w.AppPath, QDir(f.folder.path()).absolutePath() + QLatin1Char('/'));

    QVERIFY(!QFile::exists(f.SettingsPath()));
    w.close();
    const QByteArray bytes = f.SettingsBytes();
    QCOMPARE(bytes.size(), 34);
    QCOMPARE(bytes.mid(8),
             Encode(tarvex::Settings{}).mid(8));  // everything but the position: the defaults
  }

  void restartRestoresEveryValue() {
    TWindowFixture f;
    {
      TMain& w = f.Open();
      w.move(100, 120);
      w.rgpWheelType->SetItemIndex(3);
      w.edNumTracksBox->setText("5");
      w.edODBox->setText("1.5");
      w.edIDBox->setText("0.1234");
      w.edPixInBox->setText("600");
      w.rgpDirection->SetItemIndex(1);
      w.cbxNegImage->setChecked(true);
      w.mnuToolTipsClick();
      w.close();
    }
    const QByteArray bytes = f.SettingsBytes();
    QCOMPARE(bytes.size(), 34);
    QCOMPARE(Field(bytes, 0), 120);  // Top before Left
    QCOMPARE(Field(bytes, 4), 100);

    TMain& w = f.Restart();
    QCOMPARE(w.pos(), QPoint(100, 120));
    QCOMPARE(w.rgpWheelType->ItemIndex(), 3);
    QCOMPARE(w.edNumTracksBox->text(), QStringLiteral("5"));
    QVERIFY(!w.lblQuadTrack->isHidden());  // the rows follow the loaded type and count
    QCOMPARE(w.edODBox->text(), QStringLiteral("1.5"));
    QCOMPARE(w.edIDBox->text(), QStringLiteral("0.123"));
    QCOMPARE(w.edPixInBox->text(), QStringLiteral("600"));
    QCOMPARE(w.edBMPSizeBox->text(), QStringLiteral("0.1"));
    QCOMPARE(w.rgpDirection->ItemIndex(), 1);
    QVERIFY(w.cbxNegImage->isChecked());
    QVERIFY(!w.ShowToolTips);
    QVERIFY(!w.mnuToolTips->isChecked());
    QVERIFY(f.dialogs.Errors.isEmpty());
  }

  // What is stored for entries that do not parse, and for odd ones that do.
  void storedValues_data() {
    QTest::addColumn<QString>("tracks");
    QTest::addColumn<QString>("od");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("ppi");
    QTest::addColumn<int>("storedTracks");
    QTest::addColumn<float>("storedOD");
    QTest::addColumn<float>("storedID");
    QTest::addColumn<int>("storedPPI");
    QTest::newRow("letters in the resolution") << "1" << "2.0" << "0.5" << "abc" << 1 << 2.0f << 0.5f << 1200;
    QTest::newRow("empty diameters") << "1" << "" << "" << "1200" << 1 << 2.0f << 0.5f << 1200;
    QTest::newRow("error texts") << "1 to 8" << "Too big" << "x" << "" << 1 << 2.0f << 0.5f << 1200;
    QTest::newRow("zero tracks") << "0" << "3.25" << "0.125" << "300" << 0 << 3.25f << 0.125f << 300;
    QTest::newRow("twelve tracks") << "12" << "1.5" << "0.25" << "-7" << 12 << 1.5f << 0.25f << -7;
  }

  void storedValues() {
    QFETCH(QString, tracks);
    QFETCH(QString, od);
    QFETCH(QString, id);
    QFETCH(QString, ppi);
    QFETCH(int, storedTracks);
    QFETCH(float, storedOD);
    QFETCH(float, storedID);
    QFETCH(int, storedPPI);
    TWindowFixture f;
    TMain& w = f.Open();
    w.edNumTracksBox->setText(tracks);
    w.edODBox->setText(od);
    w.edIDBox->setText(id);
    w.edPixInBox->setText(ppi);
    w.close();
    const QByteArray b = f.SettingsBytes();
    QCOMPARE(Field(b, 12), storedTracks);
    QCOMPARE(FloatField(b, 16), storedOD);
    QCOMPARE(FloatField(b, 20), storedID);
    QCOMPARE(Field(b, 24), storedPPI);
  }

  void zeroTracksReloadWithRowsHidden() {
    TWindowFixture f;
    tarvex::Settings s;
    s.Top = 10;
    s.Left = 10;
    s.NumTracks = 0;
    f.WriteSettings(Encode(s));
    TMain& w = f.Open();
    QCOMPARE(w.edNumTracksBox->text(), QStringLiteral("0"));
    for (int i = 1; i <= 8; ++i) QVERIFY(w.edTrack[i]->isHidden() && w.cbxNoCode[i]->isHidden());
  }

  void longerFileKeepsItsTail() {
    TWindowFixture f;
    QByteArray old = Encode(tarvex::Settings{});
    const QByteArray tail("tail bytes beyond the settings");
    f.WriteSettings(old + tail);
    TMain& w = f.Open();
    w.edPixInBox->setText("2400");
    w.close();
    const QByteArray now = f.SettingsBytes();
    QCOMPARE(now.size(), 34 + tail.size());
    QCOMPARE(Field(now, 24), 2400);
    QCOMPARE(now.mid(34), tail);
  }

  // Short, empty and odd files open the window without a crash; the fields
  // a short file holds are used.
  void brokenFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("wheelType");
    QTest::addColumn<QString>("tracks");
    tarvex::Settings s;
    s.Top = 40;
    s.Left = 50;
    s.WheelType = 5;
    s.NumTracks = 3;
    const QByteArray full = Encode(s);
    QTest::newRow("0 bytes") << QByteArray() << 0 << "1";
    QTest::newRow("7 bytes") << full.left(7) << 0 << "1";
    QTest::newRow("13 bytes") << full.left(13) << 5 << "2";  // a part of the count: the default 1, raised
    QTest::newRow("33 bytes") << full.left(33) << 5 << "3";
    QTest::newRow("34 bytes") << full << 5 << "3";

    tarvex::Settings odd;
    odd.Top = -2000000000;
    odd.Left = 2000000000;
    odd.WheelType = 9;
    odd.NumTracks = 2147483647;
    odd.OuterDia = std::numeric_limits<float>::quiet_NaN();
    odd.InnerDia = std::numeric_limits<float>::infinity();
    odd.PixPerIn = -2147483647 - 1;
    odd.Direction = -5;
    QByteArray oddBytes = Encode(odd);
    oddBytes[32] = char(0xFF);
    oddBytes[33] = char(0x7F);
    QTest::newRow("out of range") << oddBytes << -1 << "2147483647";
    QTest::newRow("huge diameter") << [] {
      tarvex::Settings h;
      h.OuterDia = 3.0e38f;
      h.PixPerIn = 2147483647;
      return Encode(h);
    }() << 0 << "1";
  }

  void brokenFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, wheelType);
    QFETCH(QString, tracks);
    TWindowFixture f;
    f.WriteSettings(bytes);
    TMain& w = f.Open();
    QCOMPARE(w.rgpWheelType->ItemIndex(), wheelType);
    QCOMPARE(w.edNumTracksBox->text(), tracks);
    QVERIFY(w.rgpDirection->ItemIndex() >= 0);
    QVERIFY(f.dialogs.Errors.isEmpty());
    // The window is on a screen.
    bool onScreen = false;
    for (QScreen* screen : QGuiApplication::screens())
      onScreen = onScreen || screen->availableGeometry().intersects(QRect(w.pos(), QSize(w.width(), 24)));
    QVERIFY(onScreen);
    w.close();
    QCOMPARE(f.SettingsBytes().size(), std::max<qsizetype>(34, bytes.size()));
  }

  // A stored corner off every screen, also one whose title bar would run
  // past the 32-bit limit: the window comes onto the primary screen, and
  // that on-screen place is what is saved again.
  void positionOffEveryScreenIsMovedOnto_data() {
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("left");
    constexpr int kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
    QTest::newRow("below and left") << 90000 << -5000;
    QTest::newRow("both at the limit") << kMax << kMax;
    QTest::newRow("left near the limit") << 100 << kMax - 10;
    QTest::newRow("top near the limit") << kMax - 5 << 100;
    QTest::newRow("both at the lowest") << kMin << kMin;
    QTest::newRow("lowest and highest") << kMin << kMax - 30;
  }

  void positionOffEveryScreenIsMovedOnto() {
    QFETCH(int, top);
    QFETCH(int, left);
    TWindowFixture f;
    tarvex::Settings s;
    s.Top = top;
    s.Left = left;
    f.WriteSettings(Encode(s));
    TMain& w = f.Open();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(area.contains(w.pos()), qPrintable(QStringLiteral("at %1, %2").arg(w.x()).arg(w.y())));
    w.close();
    const QByteArray saved = f.SettingsBytes();
    QVERIFY(area.contains(QPoint(Field(saved, 4), Field(saved, 0))));
  }

  // A FIFO (or any file that is not a regular file) in the settings file's
  // place is not opened in a way that waits: the window opens at once with
  // the defaults after the error box, closes with a second box, and the
  // FIFO is neither read nor written.
  void specialFileIsNotOpened() {
    TWindowFixture f;
    const QByteArray fifo = QFile::encodeName(f.SettingsPath());
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    // Should the window wait in open(), a writer turns up after a while to
    // release it, and the test fails instead of hanging.
    std::atomic<bool> opened{false}, released{false};
    std::thread watchdog([&] {
      for (int waited = 0; waited < 5000 && !opened; waited += 10) QThread::msleep(10);
      if (opened) return;
      released = true;
      const int fd = ::open(fifo.constData(), O_WRONLY);
      if (fd >= 0) ::close(fd);
    });
    TMain& w = f.Open();
    opened = true;
    watchdog.join();
    QVERIFY2(!released, "the window waited on the FIFO");
    QCOMPARE(f.dialogs.Errors.size(), 1);
    QVERIFY2(f.dialogs.Errors[0].contains(QStringLiteral("could not be read: not a regular file")),
             qPrintable(f.dialogs.Errors[0]));
    QCOMPARE(w.rgpWheelType->ItemIndex(), 0);
    QCOMPARE(w.edPixInBox->text(), QStringLiteral("1200"));
    QVERIFY(w.close());
    QCOMPARE(f.dialogs.Errors.size(), 2);
    QVERIFY2(f.dialogs.Errors[1].contains(QStringLiteral("could not be written: not a regular file")),
             qPrintable(f.dialogs.Errors[1]));
    QVERIFY(QFileInfo(f.SettingsPath()).isFile() == false);
    struct stat st {};
    QVERIFY(::lstat(fifo.constData(), &st) == 0 && S_ISFIFO(st.st_mode));
  }

  // A settings file that cannot be read or written: an error box with the
  // system's reason; the window opens with the defaults and still closes.
  void unusableFile() {
    TWindowFixture f;
    QVERIFY(QDir(f.folder.path()).mkdir(QStringLiteral("Tarvex.dat")));  // fails for root as well
    TMain& w = f.Open();
    QCOMPARE(f.dialogs.Errors.size(), 1);
    QVERIFY2(f.dialogs.Errors[0].contains(QStringLiteral("Tarvex.dat")), qPrintable(f.dialogs.Errors[0]));
    QCOMPARE(w.edNumTracksBox->text(), QStringLiteral("1"));
    QVERIFY(f.ShowActive());
    QVERIFY(w.close());
    QVERIFY(!w.isVisible());
    QCOMPARE(f.dialogs.Errors.size(), 2);
    QVERIFY2(f.dialogs.Errors[1].contains(QStringLiteral("written")), qPrintable(f.dialogs.Errors[1]));
  }

  // The diameters show and parse with the locale's separator, also one
  // outside ASCII.
  void localeSeparators_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("sep");
    QTest::newRow("comma") << QLocale(QLocale::German, QLocale::Germany) << QStringLiteral(",");
    QTest::newRow("Arabic separator") << QLocale(QLocale::Arabic, QLocale::SaudiArabia) << QString(QChar(0x066B));
  }

  void localeSeparators() {
    QFETCH(QLocale, locale);
    QFETCH(QString, sep);
    if (locale.decimalPoint() != sep) QSKIP("this Qt gives the locale another separator");
    QLocale::setDefault(locale);
    TWindowFixture f;
    {
      TMain& w = f.Open();
      QCOMPARE(w.edODBox->text(), QStringLiteral("2") + sep + QStringLiteral("0"));
      QCOMPARE(w.edBMPSizeBox->text(), QStringLiteral("0") + sep + QStringLiteral("7"));
      w.edIDBox->setText(QStringLiteral("0") + sep + QStringLiteral("75"));
      w.close();
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(FloatField(f.SettingsBytes(), 20), 0.75f);
  }
};

TARVEX_TEST_MAIN(TestSettings, QLocale(QLocale::English, QLocale::UnitedStates))
#include "tst_settings.moc"
