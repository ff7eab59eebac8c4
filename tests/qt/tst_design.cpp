// Designs in the window: a design saved and opened in a fresh window gives
// the same entries, BMP and report for every wheel type, and the same entries
// and BMP for every No Code combination, and the same BMP as tarvex-render --design; opening enters
// the entries as typed, in the window's locale; a file that cannot be opened
// changes nothing and says why; the settings file keeps its 34 bytes.
#include <QAction>
#include <QCheckBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>

#include "TarvexTest.h"
#include "forms/TThumbImage.h"
#include "io/DesignFile.h"
#include "render/BmpWriter.h"
#include "report/ReportFormats.h"
#include "report/WheelReport.h"
#include "wheel/DesignCodec.h"
#include "wheel/SettingsCodec.h"
#include "wheel/TrackRows.h"

namespace {

// A custom string of n cells: runs of varied length, so that every cell counts.
QString CustomString(int n, int seed) {
  QString s;
  s.reserve(n);
  for (int i = 0; s.size() < n; ++i) s += QString((i * 7 + seed) % 5 + 1, i % 2 ? QLatin1Char('0') : QLatin1Char('1'));
  s.truncate(n);
  return s;
}

// The full-size BMP of the window's entries, in memory; empty when they do
// not validate.
QByteArray WindowBmp(TMain& w) {
  if (!w.mnuGenerateWheelClick() || !w.WheelBmp) return {};
  const std::vector<uint8_t> bmp = tarvex::EncodeBmp(*w.WheelBmp);
  return QByteArray(reinterpret_cast<const char*>(bmp.data()), qsizetype(bmp.size()));
}

}  // namespace

class TestDesign : public QObject {
  Q_OBJECT

  QTemporaryDir files_;
  QString Path(const QString& name) const { return files_.filePath(name); }

  // Saves the design of `a` and opens it in a fresh window; both windows'
  // entries and BMPs must agree.
  void CheckRoundTrip(TWindowFixture& a, const QString& name) {
    const QString design = Path(name + QStringLiteral(".tarvex"));
    a.dialogs.SavePath = design;
    a->mnuSaveDesignAsClick();
    QVERIFY2(a.dialogs.Errors.isEmpty(), qPrintable(a.dialogs.Errors.join(QStringLiteral("\n"))));
    QCOMPARE(a->windowTitle(), name + QStringLiteral(".tarvex - Tarvex Generator"));

    TWindowFixture b;
    b.Open();
    b.dialogs.OpenPath = design;
    b->mnuOpenDesignClick();
    QVERIFY2(b.dialogs.Errors.isEmpty(), qPrintable(b.dialogs.Errors.join(QStringLiteral("\n"))));
    QVERIFY(b->ReadEntries() == a->ReadEntries());
    QCOMPARE(b->windowTitle(), a->windowTitle());
    const QByteArray bmp = WindowBmp(*a.window);
    QVERIFY(!bmp.isEmpty());
    QVERIFY(WindowBmp(*b.window) == bmp);
    // The same wheel report, made from each window's validated wheel.
    const std::string report = tarvex::ReportText(tarvex::MakeWheelReport(a->WheelDef, false));
    QVERIFY(!report.empty());
    QVERIFY(tarvex::ReportText(tarvex::MakeWheelReport(b->WheelDef, false)) == report);
  }

 private slots:
  void initTestCase() { QVERIFY(files_.isValid()); }

  void everyWheelType_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("tracks");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<int>>("noCode");
    QTest::addColumn<bool>("ccw");
    QTest::addColumn<bool>("negative");
    QTest::newRow("unencoded") << 0 << "3" << QStringList{"360", "", "90"} << QList<int>{2} << false << false;
    QTest::newRow("index") << 1 << "4" << QStringList{"128"} << QList<int>{} << false << true;
    QTest::newRow("quadrature") << 2 << "2" << QStringList{"500"} << QList<int>{} << false << false;
    QTest::newRow("quad index") << 3 << "1" << QStringList{"64"} << QList<int>{} << true << false;
    QTest::newRow("gray") << 4 << "8" << QStringList{} << QList<int>{} << true << false;
    QTest::newRow("binary") << 5 << "6" << QStringList{} << QList<int>{} << false << true;
    QStringList longest;
    for (int i = 0; i < 8; ++i) longest << CustomString(100000, i);
    QTest::newRow("custom, 8 x 100,000 cells") << 6 << "8" << longest << QList<int>{} << false << false;
    QTest::newRow("custom, marked") << 6 << "5" << QStringList{"1100", "", CustomString(999, 3), "10", ""}
                                    << QList<int>{2, 5} << true << true;
  }

  void everyWheelType() {
    QFETCH(int, type);
    QFETCH(QString, tracks);
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, noCode);
    QFETCH(bool, ccw);
    QFETCH(bool, negative);
    TWindowFixture a;
    a.Open();
    a.Enter(type, tracks, QStringLiteral("2.0"), QStringLiteral("0.5"), QStringLiteral("300"), rows, noCode);
    a->rgpDirection->SetItemIndex(ccw ? 1 : 0);
    a->cbxNegImage->setChecked(negative);
    const QString name = QStringLiteral("type-%1").arg(type);
    CheckRoundTrip(a, name);

    // tarvex-render --design draws what the window saves.
    a.dialogs.SavePath = Path(name + QStringLiteral(".bmp"));
    a->mnuSaveWheelAsClick();
    const QByteArray saved = ReadAll(a.dialogs.SavePath);
    QVERIFY(!saved.isEmpty());
    const QString rendered = Path(name + QStringLiteral("-cli.bmp"));
    QVERIFY(!RunTool(QStringLiteral(TARVEX_RENDER_EXE),
                     {QStringLiteral("--design"), Path(name + QStringLiteral(".tarvex")), QStringLiteral("-o"), rendered})
                 .isNull());
    QVERIFY(ReadAll(rendered) == saved);
  }

  // Rows 2 to 8 of the two types with No Code boxes, marked in every way.
  // One window saves each design, another opens them all in turn: nothing
  // of the design before may stay in it.
  void everyNoCodeCombination() {
    TWindowFixture a;
    a.Open();
    for (int type : {0, 6}) {
      TWindowFixture b;
      b.Open();
      for (int mask = 0; mask < 128; ++mask) {
        QStringList rows;
        QList<int> marks;
        for (int i = 1; i <= 8; ++i) {
          rows << (type == 0 ? QString::number(8 + 5 * i + mask % 7) : CustomString(10 + 3 * i + mask % 11, i));
          if (i > 1 && (mask >> (i - 2) & 1)) marks << i;
        }
        a->edNumTracksBox->setText(QStringLiteral("1"));  // a fresh arrangement of the rows
        a.Enter(type, QStringLiteral("8"), QStringLiteral("2.0"), QStringLiteral("0.5"), QStringLiteral("100"),
                rows, marks);
        const QString design = Path(QStringLiteral("marks.tarvex"));
        a.dialogs.SavePath = design;
        a->mnuSaveDesignAsClick();
        QVERIFY(b->OpenDesign(design));
        QVERIFY2(b->ReadEntries() == a->ReadEntries(), qPrintable(QString::number(mask)));
        for (int i = 2; i <= 8; ++i) QCOMPARE(b->cbxNoCode[i]->isChecked(), marks.contains(i));
        const QByteArray bmp = WindowBmp(*a.window);
        QVERIFY(!bmp.isEmpty());
        QVERIFY2(WindowBmp(*b.window) == bmp, qPrintable(QString::number(mask)));
      }
    }
  }

  // Opening enters the entries as a user would type them: what the window
  // holds is the core's arrangement of the file, the image is out of date
  // and the thumbnail shows the type's sample picture.
  void openingEntersAsTyped() {
    TWindowFixture w(TWindowFixture::Shown);
    w.Enter(6, QStringLiteral("3"), QStringLiteral("2.0"), QStringLiteral("0.5"), QStringLiteral("100"),
            {QStringLiteral("1100"), QStringLiteral("10"), QStringLiteral("1")});
    QVERIFY(w->DrawPreview());
    QVERIFY(w->mnuGenerateWheelClick());
    QVERIFY(w->WheelCurrent);
    w->edIDBox->setText(QStringLiteral("x"));
    w->SetEditBoxError(3, QStringLiteral(" > 0.1"));
    QVERIFY(IsRed(w->edIDBox));

    // Rows and marks the window does not offer for the type are dropped.
    const QString design = Path(QStringLiteral("hand.tarvex"));
    const QByteArray text = R"({"format": "tarvex-design", "wheelType": "TWO", "trackCount": "4",
      "outerDiameter": "1.500", "innerDiameter": ".25", "pixelsPerInch": " 200", "direction": "CCW",
      "trackRows": [{"text": "90", "noCode": true}, {"text": "5", "noCode": true}, {"noCode": true},
                    {"text": "7"}], "later": {"x": 1}})";
    QFile f(design);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    QVERIFY(w->OpenDesign(design));
    tarvex::EntryInput typed;
    std::string error;
    QVERIFY(tarvex::DecodeDesign(text.toStdString(), typed, error));
    QVERIFY(w->ReadEntries() == tarvex::ArrangeEntries(typed));
    QCOMPARE(w->edTrack[1]->text(), QStringLiteral("90"));
    QVERIFY(w->edTrack[2]->isHidden());
    QVERIFY(!w->cbxNoCode[3]->isChecked());
    QCOMPARE(w->edODBox->text(), QStringLiteral("1.500"));
    QVERIFY(!IsRed(w->edIDBox));
    QCOMPARE(w->edBMPSizeBox->text(), QStringLiteral("0.0"));  // 300 x 300 pixels
    QVERIFY(!w->WheelCurrent);
    const QImage sample(QStringLiteral(":/samples/TWO.bmp"));
    QCOMPARE(w->imgThumb->Picture(), sample.convertToFormat(QImage::Format_RGB32));
    QCOMPARE(w->windowTitle(), QStringLiteral("hand.tarvex - Tarvex Generator"));
    QCOMPARE(w->DesignPath, QFileInfo(design).absoluteFilePath());
    QVERIFY(w.dialogs.Errors.isEmpty() && w.dialogs.Messages.isEmpty());
    // Save Design As starts at the open design.
    QCOMPARE(w->dlgDesignSave->property(kLastPathProperty).toString(), QFileInfo(design).absoluteFilePath());

    // The same type and count again: the rows are still arranged afresh.
    QFile g(design);
    QVERIFY(g.open(QIODevice::WriteOnly));
    g.write(R"({"format": "tarvex-design", "wheelType": "TWO", "trackCount": "4"})");
    g.close();
    QVERIFY(w->OpenDesign(design));
    QCOMPARE(w->edTrack[1]->text(), QString());
    QCOMPARE(w->edODBox->text(), QStringLiteral("2.0"));
    QVERIFY(w.dialogs.Messages.isEmpty());

    // A later version's design opens as far as it can, and says so.
    QVERIFY(g.open(QIODevice::WriteOnly));
    g.write(R"({"format": "tarvex-design", "version": 99, "wheelType": "GRA", "trackCount": "3"})");
    g.close();
    QVERIFY(w->OpenDesign(design));
    QCOMPARE(w->rgpWheelType->ItemIndex(), 4);
    QCOMPARE(w.dialogs.Messages.size(), 1);
    QVERIFY2(w.dialogs.Messages.constFirst().contains(QStringLiteral("newer version of the program")),
             qPrintable(w.dialogs.Messages.constFirst()));
  }

  // Diameters are written with the full stop and shown in the window's locale.
  void decimalsFollowTheLocale() {
    const QLocale english = QLocale();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString design = Path(QStringLiteral("comma.tarvex"));
    QByteArray german;
    {
      TWindowFixture a;
      a.Open();
      a.Enter(0, QStringLiteral("1"), QStringLiteral("2,75"), QStringLiteral("0,5"), QStringLiteral("200"),
              {QStringLiteral("60")});
      a.dialogs.SavePath = design;
      a->mnuSaveDesignAsClick();
      german = WindowBmp(*a.window);
      QVERIFY(!german.isEmpty());
      TWindowFixture b;
      QVERIFY(b.Open().OpenDesign(design));
      QCOMPARE(b->edODBox->text(), QStringLiteral("2,75"));
      QCOMPARE(b->edIDBox->text(), QStringLiteral("0,5"));
    }
    QLocale::setDefault(english);
    QVERIFY(ReadAll(design).contains(R"("outerDiameter": "2.75")"));
    QVERIFY(ReadAll(design).contains(R"("innerDiameter": "0.5")"));
    TWindowFixture c;
    QVERIFY(c.Open().OpenDesign(design));
    QCOMPARE(c->edODBox->text(), QStringLiteral("2.75"));
    QVERIFY(WindowBmp(*c.window) == german);
  }

  // A file that cannot be opened is reported with its name and the reason,
  // and the window keeps every entry, its title and its design.
  void brokenFilesChangeNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents");  // null: no file made
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing.tarvex" << QByteArray() << "No such file or directory";
    QTest::newRow("folder") << "." << QByteArray() << "it is a folder, not a file";
    QTest::newRow("truncated") << "cut.tarvex" << QByteArray("{\"format\": \"tarvex-design\", \"wheelType\": \"GR")
                               << "not valid JSON";
    QTest::newRow("wrong type") << "type.tarvex"
                                << QByteArray(R"({"format": "tarvex-design", "trackRows": [{"text": 1}]})")
                                << R"(track row 1, key "text": expected a text, found a number)";
    QTest::newRow("not a design") << "other.tarvex" << QByteArray(R"({"wheelType": "GRA"})")
                                  << R"(the key "format" is missing)";
  }

  void brokenFilesChangeNothing() {
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(QString, reason);
    const QString path = Path(name);
    if (!contents.isNull()) {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(contents);
    }
    TWindowFixture w;
    w.Open();
    w.Enter(6, QStringLiteral("2"), QStringLiteral("2.0"), QStringLiteral("0.5"), QStringLiteral("300"),
            {QStringLiteral("1100"), QStringLiteral("10")});
    const QString good = Path(QStringLiteral("good.tarvex"));
    w.dialogs.SavePath = good;
    w->mnuSaveDesignAsClick();
    const tarvex::EntryInput before = w->ReadEntries();
    const QString title = w->windowTitle();
    w.dialogs.OpenPath = path;
    w->mnuOpenDesignClick();
    QCOMPARE(w.dialogs.Errors.size(), 1);
    const QString& error = w.dialogs.Errors.first();
    QVERIFY2(error.startsWith(QStringLiteral("Cannot open the design \"%1\".\n").arg(path)), qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY(w->ReadEntries() == before);
    QCOMPARE(w->windowTitle(), title);
    QCOMPARE(w->DesignPath, QFileInfo(good).absoluteFilePath());
  }

  void savingAsksBeforeReplacing() {
    TWindowFixture w;
    w.Open();
    w.Enter(4, QStringLiteral("3"), QStringLiteral("2.0"), QStringLiteral("0.5"), QStringLiteral("300"));
    const QString path = Path(QStringLiteral("kept.tarvex"));
    {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("the old file");
    }
    w.dialogs.SavePath = path;
    w.dialogs.Answers = {false};
    w->mnuSaveDesignAsClick();
    QCOMPARE(w.dialogs.Questions, QStringList{QStringLiteral("kept.tarvex already exists.  Do you wish to overwrite it?")});
    QCOMPARE(ReadAll(path), QByteArray("the old file"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Tarvex Generator"));
    w->mnuSaveDesignAsClick();  // Yes
    QVERIFY(ReadAll(path).startsWith("{\n  \"format\": \"tarvex-design\""));
    QCOMPARE(w->windowTitle(), QStringLiteral("kept.tarvex - Tarvex Generator"));
    // The next save starts at the open design.
    QCOMPARE(w->dlgDesignSave->property(kLastPathProperty).toString(), QFileInfo(path).absoluteFilePath());

    w.dialogs.SavePath = Path(QStringLiteral("no-folder/d.tarvex"));
    w->mnuSaveDesignAsClick();
    QCOMPARE(w.dialogs.Errors.size(), 1);
    QVERIFY(w.dialogs.Errors.first().startsWith(
        QStringLiteral("Cannot save the design \"%1\".\n").arg(w.dialogs.SavePath)));
    QCOMPARE(w->windowTitle(), QStringLiteral("kept.tarvex - Tarvex Generator"));
  }

  // The menu, its keys and the dialogs' filters.
  void menuAndKeys() {
    TWindowFixture w;
    w.Open();
    QVERIFY(w.ShowActive());
    QCOMPARE(w->File1->actions().first(), w->mnuOpenDesign);
    QCOMPARE(w->mnuOpenDesign->text(), QStringLiteral("Open Design..."));
    QCOMPARE(w->mnuSaveDesignAs->text(), QStringLiteral("Save Design As..."));
    QCOMPARE(w->dlgDesignOpen->nameFilters(), QStringList{QStringLiteral("Tarvex Designs (*.tarvex)")});
    QCOMPARE(w->dlgDesignSave->nameFilters(), QStringList{QStringLiteral("Tarvex Designs (*.tarvex)")});
    QCOMPARE(w->dlgDesignSave->defaultSuffix(), QStringLiteral("tarvex"));
    w->edODBox->setFocus();
    QTest::keyClick(w->edODBox, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(w.dialogs.OpenDialogs, QList<QFileDialog*>{w->dlgDesignOpen});
    QTest::keyClick(w->edODBox, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w.dialogs.SaveDialogs, QList<QFileDialog*>{w->dlgDesignSave});
    QCOMPARE(w->edODBox->text(), QStringLiteral("2.0"));  // the keys typed nothing
  }

  // The settings file keeps its 34 bytes and its job: it stores the upper
  // entries of the design that was open.
  void settingsFileStaysAsItIs() {
    TWindowFixture w;
    w.Open();
    QVERIFY(w->OpenDesign(QStringLiteral(TARVEX_SOURCE_DIR "/examples/gray-8-track-2in.tarvex")));
    w->close();
    const QByteArray bytes = w.SettingsBytes();
    QCOMPARE(bytes.size(), qsizetype(tarvex::kSettingsSize));
    const tarvex::Settings s =
        tarvex::DecodeSettings(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    QCOMPARE(s.WheelType, 4);
    QCOMPARE(s.NumTracks, 8);
    QCOMPARE(s.PixPerIn, 1200);
  }
};

TARVEX_TEST_MAIN(TestDesign, QLocale(QLocale::English, QLocale::UnitedStates))
#include "tst_design.moc"
