// "Export...": the wheel as a vector file. The entries are checked as for
// saving, the filter picks the extension, an existing file is replaced only
// after the question, a failed write names the file and the reason.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "TarvexTest.h"

// Runs the export command of a real window and judges it by what lands on disk and by what the
// fixture's dialogs recorded. Each test fills the entries through the fixture, sets the path the
// save dialog is to give back, calls mnuExportClick and then reads the recorded dialogs, questions
// and errors. The files go into a scratch folder that init makes anew, so no test sees another's
// output.
class TestExport : public QObject {
  Q_OBJECT

 private slots:
  // Runs before every data row too; assigning the new folder deletes the previous one with its
  // files, which the count of one file in filterSetsTheFormat relies on.
  void init() { scratch = std::make_unique<QTemporaryDir>(); }
  void filterSetsTheFormat_data();
  void filterSetsTheFormat();
  void invalidEntriesOpenNoDialog();
  void overwriteQuestion();
  void failedWriteNamesTheFile();

 private:
  QString Path(const QString& name) const { return scratch->filePath(name); }
  std::unique_ptr<QTemporaryDir> scratch;
};

void TestExport::filterSetsTheFormat_data() {
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("written");
  QTest::addColumn<QByteArray>("starts");
  QTest::newRow("SVG") << "SVG Files (*.svg)" << "wheel" << "wheel.svg" << QByteArray("<?xml");
  QTest::newRow("PDF") << "PDF Files (*.pdf)" << "wheel" << "wheel.pdf" << QByteArray("%PDF-");
  QTest::newRow("DXF") << "DXF Files (*.dxf)" << "wheel" << "wheel.dxf" << QByteArray("999\n");
  // The typed name already holds a dot, but ".v2" is none of the export extensions, so ".gbr" is
  // added after it and ".v2" stays.
  QTest::newRow("Gerber") << "Gerber Files (*.gbr)" << "wheel.v2" << "wheel.v2.gbr"
                          << QByteArray("%TF.");
  // A name with one of the four extensions keeps it, whatever the filter.
  QTest::newRow("own extension") << "SVG Files (*.svg)" << "wheel.PDF" << "wheel.PDF"
                                 << QByteArray("%PDF-");
}

void TestExport::filterSetsTheFormat() {
  QFETCH(QString, filter);
  QFETCH(QString, typed);
  QFETCH(QString, written);
  QFETCH(QByteArray, starts);
  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(4, "3", "1.0", "0.3", "600");
  w.dialogs.SavePath = Path(typed);
  w.dialogs.SaveFilter = filter;
  w->mnuExportClick();
  // Checked first, so that a failed export shows its own message instead of a later mismatch.
  QVERIFY2(w.dialogs.Errors.isEmpty(), qPrintable(w.dialogs.Errors.join('\n')));
  QCOMPARE(w.dialogs.SaveDialogs.size(), 1);
  QCOMPARE(w.dialogs.SaveDialogs[0]->windowTitle(), QStringLiteral("Export"));
  QCOMPARE(w.dialogs.SaveDialogs[0]->nameFilters(),
           QStringList({"SVG Files (*.svg)", "PDF Files (*.pdf)", "DXF Files (*.dxf)",
                        "Gerber Files (*.gbr)"}));
  // In the real dialog the filter picked gives a typed name its extension.
  emit w.dialogs.SaveDialogs[0]->filterSelected(filter);
  // For "SVG Files (*.svg)" both sides are "*.svg)": the suffix "svg" is put between "*." and ")",
  // and the filter is cut from its asterisk on.
  QCOMPARE(QStringLiteral("*.") + w.dialogs.SaveDialogs[0]->defaultSuffix() + QLatin1Char(')'),
           filter.mid(filter.indexOf(QLatin1Char('*'))));
  const QByteArray file = ReadAll(Path(written));
  QVERIFY2(file.startsWith(starts), file.left(40).constData());
  // Exactly one file: nothing is left under the bare typed name or a second extension.
  QCOMPARE(QDir(scratch->path()).entryList(QDir::Files).size(), 1);
  // The outer diameter entered is 1.0 inch, which is 25.4 mm.
  if (starts == "<?xml") QVERIFY(file.contains("width=\"25.4mm\" height=\"25.4mm\""));
  QVERIFY(!w.dialogs.CursorAtBox.contains(true));
  QVERIFY(!WaitCursorShown());
}

void TestExport::invalidEntriesOpenNoDialog() {
  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(0, "1", "0.1", "0.5", "600", {"12"});  // OD not above 0.1
  w.dialogs.SavePath = Path("wheel.svg");
  w->mnuExportClick();
  QVERIFY(w.dialogs.SaveDialogs.isEmpty());
  QVERIFY(IsRed(w->edODBox));
  QVERIFY(!QFileInfo::exists(Path("wheel.svg")));
}

void TestExport::overwriteQuestion() {
  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(5, "2", "1.0", "0.3", "300");
  const QString path = Path("old.dxf");
  {
    // The inner block closes the file, so its bytes are written out before the export looks at it.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  w.dialogs.SavePath = path;
  w.dialogs.Answers = {false};
  w->mnuExportClick();
  QCOMPARE(w.dialogs.Questions,
           QStringList("old.dxf already exists.  Do you wish to overwrite it?"));
  QCOMPARE(ReadAll(path), QByteArray("old"));
  w.dialogs.Answers = {true};
  w->mnuExportClick();
  QVERIFY(ReadAll(path).startsWith("999\n"));
}

void TestExport::failedWriteNamesTheFile() {
  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(4, "2", "1.0", "0.3", "300");
  const QString path = Path("missing/wheel.pdf");
  w.dialogs.SavePath = path;
  w->mnuExportClick();
  QCOMPARE(w.dialogs.Errors.size(), 1);
  const QString prefix = QStringLiteral("Cannot export \"%1\".\n").arg(QDir::toNativeSeparators(path));
  QVERIFY2(w.dialogs.Errors[0].startsWith(prefix), qPrintable(w.dialogs.Errors[0]));
  // The reason's wording depends on the system, so only its presence after the prefix is checked.
  QVERIFY(w.dialogs.Errors[0].size() > prefix.size());
  QVERIFY(!WaitCursorShown());
}

TARVEX_TEST_MAIN(TestExport)
#include "tst_export.moc"
