// The About box (its fixed layout, the link, closing it with OK or with the
// close box) and the help: F1 and the menu open the compiled help, the HTML
// help where the desktop cannot show it, and nothing of ours when neither is
// there.
#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "TarvexTest.h"
#include "forms/Fonts.h"
#include "forms/frmAbout.h"

// Checks the About box on its own and through the main window, then the help commands. Most cases
// build a TAbout or a shown TWindowFixture, put a recording lambda where a link or help file would
// be opened, trigger the action and compare what was recorded. The lambda's return value tells the
// caller whether the desktop could open the address, which steers it towards the fallback file or
// the message box. QTest calls the slots in order of declaration, and a slot ending in _data
// supplies the rows for the slot of the same name, so each pair must keep matching names.
class TestAbout : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void layout_data();
  void layout();
  void textsFitTheirLabels();
  void versionLineNamesTheBuild();
  void linkOpensTheAddressOfItsHint();
  void closesWithOkAndWithCloseBox_data();
  void closesWithOkAndWithCloseBox();
  void aboutMenuCreatesANewBoxEachTime();
  void buildPlacesTheHelpBesideTheExecutable();
  void helpOpensTheCompiledHelpFirst_data();
  void helpOpensTheCompiledHelpFirst();
  void f1WithoutViewerSaysWhereTheHelpIs_data();
  void f1WithoutViewerSaysWhereTheHelpIs();
  void linkWithoutViewerSaysWhereThePageIs();
};

// Runs once before the other slots. The cases below measure label texts in pixels, so the font has
// to be loaded first; the result is discarded, and the cases run either way.
void TestAbout::initTestCase() {
  (void)LoadTahoma();  // as the main window does before the About box opens
}

// Positions are relative to each widget's parent. The columns are centred in the 341 px width to
// within a pixel: the OK button has 133 px on its left, is 75 px wide and leaves 341 - 133 - 75 =
// 133 px on its right.
void TestAbout::layout_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("geometry");
  QTest::newRow("name") << "lblName" << QRect(100, 28, 140, 16);
  QTest::newRow("version") << "lblVersion" << QRect(95, 54, 150, 13);
  QTest::newRow("link") << "lblURL" << QRect(76, 86, 188, 13);
  QTest::newRow("info 1") << "lblInfo1" << QRect(16, 126, 309, 13);
  QTest::newRow("info 2") << "lblInfo2" << QRect(16, 141, 309, 13);
  QTest::newRow("info 3") << "lblInfo3" << QRect(16, 156, 309, 13);
  QTest::newRow("info 4") << "lblInfo4" << QRect(16, 182, 309, 13);
  QTest::newRow("info 5") << "lblInfo5" << QRect(16, 197, 309, 13);
  QTest::newRow("info 6") << "lblInfo6" << QRect(16, 212, 309, 13);
  QTest::newRow("OK") << "btnOK" << QRect(133, 256, 75, 25);
}

// Runs once per row with a new box, so the checks on the whole box repeat for each widget. The box
// is shown first because isVisible() is true only when the parents are visible too.
void TestAbout::layout() {
  QFETCH(QString, name);
  QFETCH(QRect, geometry);
  TAbout about(nullptr, QStringLiteral("https://example.org/"));
  about.show();
  QVERIFY(QTest::qWaitForWindowExposed(&about));
  QCOMPARE(about.size(), QSize(341, 310));
  QCOMPARE(about.minimumSize(), about.maximumSize());  // fixed
  QCOMPARE(about.windowTitle(), QStringLiteral("About Tarvex Generator..."));
  QVERIFY(!(about.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                   Qt::WindowContextHelpButtonHint)));
  auto* w = about.findChild<QWidget*>(name);
  // findChild returns null when no child has that object name, so this has to come before the
  // pointer is used.
  QVERIFY(w);
  QCOMPARE(w->geometry(), geometry);
  QVERIFY(w->isVisible());
}

void TestAbout::textsFitTheirLabels() {
  TAbout about(nullptr, QStringLiteral("https://example.org/"));
  QCOMPARE(about.lblName->text(), QStringLiteral("Tarvex Generator"));
  QVERIFY(about.lblName->font().bold());
  QCOMPARE(about.lblName->font().pixelSize(), 13);
  QCOMPARE(about.btnOK->text(), QStringLiteral("OK"));
  // The link label is not in this list: its text is shortened to fit, which
  // linkOpensTheAddressOfItsHint checks.
  QList<QLabel*> labels{about.lblName, about.lblVersion};
  for (QLabel* info : about.lblInfo) {
    QVERIFY(!info->text().trimmed().isEmpty());
    labels << info;
  }
  for (QLabel* label : labels) {
    const int needed = label->fontMetrics().horizontalAdvance(label->text());
    QVERIFY2(needed <= label->width(), qPrintable(QStringLiteral("\"%1\" needs %2 px, has %3")
                                                      .arg(label->text())
                                                      .arg(needed)
                                                      .arg(label->width())));
  }
}

// Only the shape of the date is checked, at the very end of the text: four, two and two digits in
// brackets, as in "(2024-01-31)".
void TestAbout::versionLineNamesTheBuild() {
  const QString text = TAbout::VersionText();
  QVERIFY2(text.contains(QStringLiteral(TARVEX_VERSION)), qPrintable(text));
  QVERIFY2(QRegularExpression(QStringLiteral("\\(\\d{4}-\\d{2}-\\d{2}\\)$")).match(text).hasMatch(),
           qPrintable(text));
}

void TestAbout::linkOpensTheAddressOfItsHint() {
  // A local address longer than the label: shortened on screen, whole in the
  // hint, and the click opens the whole address.
  const QString address =
      QStringLiteral("file:///usr/local/share/doc/Tarvex/a/rather/long/folder/TarvexHelp.html");
  // Filled by the opener passed to the box, so no program is started; returning true reports that
  // the address was opened.
  QList<QUrl> opened;
  TAbout about(nullptr, address, [&](const QUrl& url) {
    opened << url;
    return true;
  });
  about.show();
  QVERIFY(QTest::qWaitForWindowExposed(&about));
  QCOMPARE(about.lblURL->toolTip(), address);
  QCOMPARE(about.lblURL->cursor().shape(), Qt::PointingHandCursor);
  QVERIFY(about.lblURL->font().underline());
  QVERIFY(about.lblURL->fontMetrics().horizontalAdvance(about.lblURL->text()) <=
          about.lblURL->width());

  // The point lies inside the 188 x 13 label, near its left end and at half its height.
  QTest::mouseClick(about.lblURL, Qt::LeftButton, {}, QPoint(10, 6));
  QCOMPARE(opened, QList<QUrl>{QUrl(address)});

  about.lblURLClick(about.btnOK);  // not a label: nothing
  QCOMPARE(opened.size(), 1);
}

void TestAbout::closesWithOkAndWithCloseBox_data() {
  QTest::addColumn<bool>("useOk");
  QTest::addColumn<int>("result");
  QTest::newRow("OK button") << true << int(QDialog::Accepted);
  QTest::newRow("close box") << false << int(QDialog::Rejected);
}

// exec() blocks until the box closes, so whatever closes it must be scheduled beforehand.
void TestAbout::closesWithOkAndWithCloseBox() {
  QFETCH(bool, useOk);
  QFETCH(int, result);
  QWidget owner;
  owner.show();
  TAbout about(&owner, QStringLiteral("https://example.org/"));
  bool wasModal = false;
  // Fires once exec() runs its event loop. The modal state is noted here because it is gone by the
  // time exec() returns.
  QTimer::singleShot(0, &about, [&] {
    wasModal = QApplication::activeModalWidget() == &about;
    if (useOk)
      QTest::mouseClick(about.btnOK, Qt::LeftButton);
    else
      about.close();
  });
  QTimer watchdog;  // never hang the suite on a box that does not close
  watchdog.setSingleShot(true);
  // Ends exec() with -1, which is neither Accepted (1) nor Rejected (0).
  QObject::connect(&watchdog, &QTimer::timeout, &about, [&] { about.done(-1); });
  watchdog.start(5000);
  const int got = about.exec();
  // A single-shot timer is inactive once it has fired, so an active one proves that the box closed
  // by itself within the 5 seconds.
  QVERIFY(watchdog.isActive());
  QVERIFY(wasModal);
  QCOMPARE(got, result);
  QVERIFY(!about.isVisible());
}

void TestAbout::aboutMenuCreatesANewBoxEachTime() {
  TWindowFixture w(TWindowFixture::Shown);
  QList<QPointer<TAbout>> boxes;
  QList<int> offCentre;
  for (int i = 0; i < 2; ++i) {
    // Queued before the menu call, which blocks in the box's own event loop; the lambda runs there
    // and closes the box.
    QTimer::singleShot(0, w.window.get(), [&] {
      auto* box = qobject_cast<TAbout*>(QApplication::activeModalWidget());
      boxes << box;
      if (box) offCentre << (box->geometry().center() - w->geometry().center()).manhattanLength();
      if (box) QTest::mouseClick(box->btnOK, Qt::LeftButton);
    });
    w->mnuAboutClick();  // returns when the box is closed
  }
  QCOMPARE(boxes.size(), 2);
  // A distance is added only when the modal widget really was a TAbout. Without this count, a
  // failed cast would leave a null pointer that the isNull() check below takes for a deleted box.
  QCOMPARE(offCentre.size(), 2);
  // The distance is the sum of the horizontal and vertical offsets: 1 px off in both directions
  // gives 2 and passes, 2 and 1 give 3 and fail. This leaves room for rounding when sizes are
  // halved.
  QVERIFY2(offCentre[0] <= 2, "the box is not centred on the main window");
  // Each was a real box owned by the window, and each is gone again.
  QVERIFY(boxes[0].isNull() && boxes[1].isNull());
  QVERIFY(w.dialogs.Messages.isEmpty() && w.dialogs.Errors.isEmpty());
}

// Looks the files up through the window's own FindHelpFile, then reads them, so a file that is
// present but has the wrong contents fails too.
void TestAbout::buildPlacesTheHelpBesideTheExecutable() {
  TWindowFixture w(TWindowFixture::Shown);
  const QString chm = w->FindHelpFile("TarvexHelp.chm");
  const QString html = w->FindHelpFile("TarvexHelp.html");
  const QString here = QDir(QCoreApplication::applicationDirPath()).absolutePath();
  QCOMPARE(QFileInfo(chm).absolutePath(), here);
  QCOMPARE(QFileInfo(html).absolutePath(), here);
  QVERIFY(ReadAll(chm).startsWith("ITSF"));  // a compiled help file, not an empty one
  QVERIFY(ReadAll(html).contains("Printing at true size"));
}

void TestAbout::helpOpensTheCompiledHelpFirst_data() {
  QTest::addColumn<bool>("chmOpens");
  QTest::addColumn<QStringList>("tried");
  QTest::newRow("desktop shows the .chm") << true << QStringList{"TarvexHelp.chm"};
  QTest::newRow("no program for .chm") << false << QStringList{"TarvexHelp.chm", "TarvexHelp.html"};
}

void TestAbout::helpOpensTheCompiledHelpFirst() {
  QFETCH(bool, chmOpens);
  QFETCH(QStringList, tried);
  TWindowFixture w(TWindowFixture::Shown);
  QStringList opened;
  // Only the .chm depends on the row. With chmOpens false it is refused, the HTML file is tried
  // next and accepted, and both names are recorded in that order; with true the list ends after
  // the first.
  w->OpenUrl = [&](const QUrl& url) {
    opened << QFileInfo(url.toLocalFile()).fileName();
    return url.toLocalFile().endsWith(".chm") ? chmOpens : true;
  };
  w->mnuHelpClick();
  QCOMPARE(opened, tried);
  QVERIFY(w.dialogs.Messages.isEmpty() && w.dialogs.Errors.isEmpty());
}

// The box names the last file that was tried. With only the .chm present the HTML file is not
// tried at all, so the .chm is named.
void TestAbout::f1WithoutViewerSaysWhereTheHelpIs_data() {
  QTest::addColumn<QStringList>("files");
  QTest::addColumn<QStringList>("tried");
  QTest::addColumn<QString>("named");  // the file the box names; empty: the folder
  QTest::newRow("both files, no viewer") << QStringList{"TarvexHelp.chm", "TarvexHelp.html"}
                                         << QStringList{"TarvexHelp.chm", "TarvexHelp.html"}
                                         << "TarvexHelp.html";
  QTest::newRow("only the compiled help") << QStringList{"TarvexHelp.chm"}
                                          << QStringList{"TarvexHelp.chm"} << "TarvexHelp.chm";
  QTest::newRow("no help files") << QStringList{} << QStringList{} << "";
}

void TestAbout::f1WithoutViewerSaysWhereTheHelpIs() {
  QFETCH(QStringList, files);
  QFETCH(QStringList, tried);
  QFETCH(QString, named);
  TWindowFixture w(TWindowFixture::Shown);
  QTemporaryDir folder;
  // Points the lookup at an empty scratch folder, so that the help files beside the executable are
  // not found. The files made there stay empty, as only their names and presence matter.
  w->HelpFolder = folder.path();
  for (const QString& name : files) {
    QFile file(folder.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
  QStringList opened;
  w->OpenUrl = [&](const QUrl& url) {
    opened << QFileInfo(url.toLocalFile()).fileName();
    return false;
  };
  // A key press triggers a shortcut only in an active window, so the window has to be active
  // before F1 is sent.
  QVERIFY(w.ShowActive());
  QTest::keyClick(w.window.get(), Qt::Key_F1);  // F1 reaches the help command
  QCOMPARE(opened, tried);
  QCOMPARE(w.dialogs.Messages.size(), 1);
  // The message shows the path with the platform's separators, so the expected text is converted
  // in the same way before it is searched for between quotes.
  const QString path = QDir::toNativeSeparators(named.isEmpty() ? folder.path()
                                                                : folder.filePath(named));
  QVERIFY2(w.dialogs.Messages.first().contains(QStringLiteral("\"%1\"").arg(path)),
           qPrintable(w.dialogs.Messages.first()));
  QVERIFY(w.dialogs.Errors.isEmpty());
}

void TestAbout::linkWithoutViewerSaysWhereThePageIs() {
  TTestDialogs dialogs;
  const QString page = QStringLiteral("/usr/share/doc/Tarvex/TarvexHelp.html");
  TAbout about(
      nullptr, QUrl::fromLocalFile(page).toString(), [](const QUrl&) { return false; }, &dialogs);
  about.lblURLClick(about.lblURL);
  QCOMPARE(dialogs.Messages,
           QStringList{QStringLiteral("No program on this desktop opens \"%1\".").arg(page)});
}

// The class has Q_OBJECT in a .cpp file, so its generated meta-object code, through which QTest
// finds the slots, is included after the class definition.
TARVEX_TEST_MAIN(TestAbout)
#include "tst_about.moc"
