// The wheel report in the window: the "Wheel Report" command and its dialog,
// the forms it saves, and the warning line after a preview or a save, which
// sits in the track-data group's free strip without a box and without moving
// a designed control.
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "TarvexTest.h"
#include "forms/ReportDialog.h"
#include "report/ReportFormats.h"
#include "report/WheelReport.h"

class TestReport : public QObject {
  Q_OBJECT

 private slots:
  void init() { scratch = std::make_unique<QTemporaryDir>(); }
  void warningLineUsesTheFreeStrip();
  void warningAfterPreviewAndSave();
  void commandShowsTheTextReport();
  void invalidEntriesOpenNoDialog();
  void saveAsWritesEveryForm_data();
  void saveAsWritesEveryForm();
  void failedSaveNamesTheFile();

 private:
  QString Path(const QString& name) const { return scratch->filePath(name); }
  std::unique_ptr<QTemporaryDir> scratch;
};

// The 1-inch 8-track Gray wheel with a 0.3-inch hole at 600 ppi has cells
// too narrow for the pen; at 1200 ppi and 2 inches it has none.
void EnterNarrow(TWindowFixture& w) { w.Enter(4, "8", "1.0", "0.3", "600"); }
void EnterSound(TWindowFixture& w) { w.Enter(4, "8", "2.0", "0.5", "1200"); }

void TestReport::warningLineUsesTheFreeStrip() {
  TWindowFixture w(TWindowFixture::Shown);
  QLabel* line = w->lblReportWarning;
  QVERIFY(line);
  QVERIFY(line->isHidden());
  QCOMPARE(line->parentWidget(), w->gbxTrackData);
  QVERIFY(w->gbxTrackData->contentsRect().contains(line->geometry()));
  // Clear of every other control of the group, the widest track boxes too.
  w->rgpWheelType->SetItemIndex(6);
  w->edNumTracksBox->setText(QStringLiteral("8"));
  for (QWidget* other : w->gbxTrackData->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (other == line) continue;
    QVERIFY2(!other->geometry().intersects(line->geometry()), qPrintable(other->objectName()));
  }
}

void TestReport::warningAfterPreviewAndSave() {
  TWindowFixture w(TWindowFixture::Shown);
  const QRect before = w->edTrack[8]->geometry();
  EnterNarrow(w);
  w->btnValidateClick();
  QVERIFY(!w->lblReportWarning->isHidden());
  QVERIFY2(w->lblReportWarning->toolTip().startsWith(QStringLiteral("Warning: ")),
           qPrintable(w->lblReportWarning->toolTip()));
  // The worst warning, the narrowest cells of the innermost track, not the first.
  QCOMPARE(w->lblReportWarning->toolTip(),
           QStringLiteral("Warning: Track 8: open cells 0.71 px wide at the inner edge - "
                          "2 more warnings. Click for the report."));
  QVERIFY(w->fontMetrics().horizontalAdvance(w->lblReportWarning->text()) <=
          w->lblReportWarning->width());
  // No box of any kind, and no designed control moved.
  QVERIFY(w.dialogs.Messages.isEmpty() && w.dialogs.Errors.isEmpty());
  QVERIFY(w.dialogs.DialogsRun.isEmpty());
  QCOMPARE(w->edTrack[8]->geometry(), before);
  QCOMPARE(w->gbxTrackData->geometry(), QRect(30, 192, 735, 305));
  // A wheel without warnings hides the line again.
  EnterSound(w);
  w->btnValidateClick();
  QVERIFY(w->lblReportWarning->isHidden());
  // An entry change hides the old wheel's warning; saving shows it again.
  EnterNarrow(w);
  w->btnValidateClick();
  QVERIFY(!w->lblReportWarning->isHidden());
  w->edPixInBox->setText(QStringLiteral("601"));
  QVERIFY(w->lblReportWarning->isHidden());
  EnterNarrow(w);
  w.dialogs.SavePath = Path("wheel.bmp");
  w->mnuSaveWheelAsClick();
  QVERIFY(QFileInfo::exists(Path("wheel.bmp")));
  QVERIFY(!w->lblReportWarning->isHidden());
  // A click on the line opens the report.
  QTest::mouseClick(w->lblReportWarning, Qt::LeftButton);
  QCOMPARE(w.dialogs.DialogsRun, QStringList{QStringLiteral("dlgWheelReport")});
}

void TestReport::commandShowsTheTextReport() {
  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(2, "2", "2.0", "0.5", "1200", {"101"});
  QString shown;
  w.dialogs.InDialog = [&](QDialog& d) {
    auto* text = d.findChild<QPlainTextEdit*>(QStringLiteral("memReport"));
    QVERIFY(text && text->isReadOnly());
    shown = text->toPlainText();
    QCOMPARE(d.windowTitle(), QStringLiteral("Wheel Report"));
    QVERIFY(d.findChild<QPushButton*>(QStringLiteral("btnSaveAs")));
  };
  w->mnuWheelReport->trigger();
  QCOMPARE(w.dialogs.DialogsRun.size(), 1);
  QCOMPARE(shown, QString::fromStdString(tarvex::ReportText(tarvex::MakeWheelReport(w->WheelDef))));
  QVERIFY(shown.contains(QStringLiteral("50.5 I/Q cycles per turn")));
  QVERIFY(shown.contains(QStringLiteral("201 forward, 1 backward")));
  QVERIFY(!w->lblReportWarning->isHidden());  // the odd count's seam
  QVERIFY(!w.dialogs.CursorAtBox.contains(true));
}

void TestReport::invalidEntriesOpenNoDialog() {
  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(0, "1", "0.1", "0.5", "600", {"12"});  // OD not above 0.1
  w->mnuWheelReportClick();
  QVERIFY(w.dialogs.DialogsRun.isEmpty());
  QVERIFY(IsRed(w->edODBox));
  w.Enter(0, "1", "2.0", "2.0", "600", {"12"});
  w->mnuWheelReportClick();
  QCOMPARE(w.dialogs.Messages, QStringList{QStringLiteral("OD must be greater than ID")});
  QVERIFY(w.dialogs.DialogsRun.isEmpty());
}

void TestReport::saveAsWritesEveryForm_data() {
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("written");
  QTest::addColumn<QByteArray>("starts");
  QTest::newRow("text") << "Text (*.txt)" << "r" << "r.txt" << QByteArray("Wheel report: ");
  QTest::newRow("CSV") << "CSV (*.csv)" << "r" << "r.csv" << QByteArray("section,track,");
  QTest::newRow("JSON") << "JSON (*.json)" << "r" << "r.json" << QByteArray("{");
  QTest::newRow("C header") << "C header (*.h)" << "r" << "r.h" << QByteArray("/* Decoding");
  QTest::newRow("own extension") << "Text (*.txt)" << "wheel.JSON" << "wheel.JSON"
                                 << QByteArray("{");
}

void TestReport::saveAsWritesEveryForm() {
  QFETCH(QString, filter);
  QFETCH(QString, typed);
  QFETCH(QString, written);
  QFETCH(QByteArray, starts);
  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(6, "3", "2.0", "0.5", "300", {"011110", "001100", "000101"});
  w.dialogs.SavePath = Path(typed);
  w.dialogs.SaveFilter = filter;
  bool saved = false;
  w.dialogs.InDialog = [&](QDialog& d) { saved = static_cast<TReportDialog&>(d).SaveAs(); };
  w->mnuWheelReportClick();
  QVERIFY(saved);
  QVERIFY2(w.dialogs.Errors.isEmpty(), qPrintable(w.dialogs.Errors.join('\n')));
  QCOMPARE(w.dialogs.SaveDialogs[0]->nameFilters(), TReportDialog::SaveFilters());
  const QByteArray file = ReadAll(Path(written));
  QVERIFY2(file.startsWith(starts), file.left(40).constData());
  QCOMPARE(QDir(scratch->path()).entryList(QDir::Files).size(), 1);
  if (starts == "{") {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(doc.object().value(QStringLiteral("counts")).toObject().value(QStringLiteral("code")).toString(),
             QStringLiteral("custom"));
  }
}

void TestReport::failedSaveNamesTheFile() {
  TWindowFixture w(TWindowFixture::Shown);
  EnterSound(w);
  const QString path = Path("no-such-folder/r.txt");
  w.dialogs.SavePath = path;
  w.dialogs.InDialog = [&](QDialog& d) { QVERIFY(!static_cast<TReportDialog&>(d).SaveAs()); };
  w->mnuWheelReportClick();
  QCOMPARE(w.dialogs.Errors.size(), 1);
  QVERIFY2(w.dialogs.Errors[0].startsWith(QStringLiteral("Cannot save \"%1\".\n").arg(QDir::toNativeSeparators(path))),
           qPrintable(w.dialogs.Errors[0]));
}

TARVEX_TEST_MAIN(TestReport)
#include "tst_report.moc"
