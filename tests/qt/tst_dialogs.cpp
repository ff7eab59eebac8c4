// The program's own boxes (TQtDialogs): each message, error and question box
// is wide enough for its whole title, also under a short text.
#include <QLabel>
#include <QMessageBox>

#include "TarvexTest.h"

class TestDialogs : public QObject {
  Q_OBJECT

 private slots:
  void boxesShowTheirWholeTitle_data();
  void boxesShowTheirWholeTitle();
  void longPathsShowWhole_data();
  void longPathsShowWhole();
};

void TestDialogs::boxesShowTheirWholeTitle_data() {
  QTest::addColumn<int>("kind");
  QTest::newRow("message") << 0;
  QTest::newRow("error") << 1;
  QTest::newRow("question") << 2;
}

void TestDialogs::boxesShowTheirWholeTitle() {
  QFETCH(int, kind);
  TQtDialogs dialogs;
  QString title;
  int width = 0;
  AnswerModal<QMessageBox>([&](QMessageBox* box) {
    title = box->windowTitle();
    width = box->width();
    box->done(QMessageBox::No);
  });
  const QString text = QStringLiteral("OK.");  // far shorter than any title
  if (kind == 0) dialogs.ShowMessage(nullptr, text);
  if (kind == 1) dialogs.ShowError(nullptr, text);
  if (kind == 2) dialogs.Confirm(nullptr, text);
  QVERIFY(!title.isEmpty());
  QVERIFY2(width >= TQtDialogs::WidthForTitle(title),
           qPrintable(QStringLiteral("%1 px for \"%2\"").arg(width).arg(title)));
  // At least the title itself in the window's font, with room for the
  // window's buttons on either side.
  QVERIFY(width >= QFontMetrics(QApplication::font()).horizontalAdvance(title) + 100);
}

// A save error for a file name of 255 bytes, or the question for such a
// file: the box's label holds the whole text (no character lost or shown
// in its place) and the text, laid out at the label's width, fits inside it,
// the reason on the last line included.
void TestDialogs::longPathsShowWhole_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("text");
  const QString name = QString(251, QLatin1Char('w')) + QStringLiteral(".bmp");
  QTest::newRow("save error") << 1
                              << QStringLiteral("Cannot save \"/tmp/some/folder/%1\".\nFile name too long").arg(name);
  QTest::newRow("overwrite question") << 2 << name + QStringLiteral(" already exists.  Do you wish to overwrite it?");
  QTest::newRow("message") << 0 << QStringLiteral("The help file %1 was not found.").arg(QString(200, QChar(0x00E9)));
}

void TestDialogs::longPathsShowWhole() {
  QFETCH(int, kind);
  QFETCH(QString, text);
  TQtDialogs dialogs;
  QString shown;
  QSize room, needed;
  const auto label = [](QMessageBox* box) {
    return box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  };
  // Measured once the box is shown with its label laid out.
  AnswerModal<QMessageBox>(
      [&](QMessageBox* box) {
        shown = label(box)->text();
        room = label(box)->contentsRect().size();
        needed = QFontMetrics(label(box)->font())
                     .boundingRect(QRect(0, 0, room.width(), 100000),
                                   Qt::TextWordWrap | label(box)->alignment(), shown)
                     .size();
        room = room.boundedTo(box->rect().size());
        box->done(QMessageBox::No);
      },
      [&](QMessageBox* box) { return box->isVisible() && label(box) && label(box)->isVisible(); });
  if (kind == 0) dialogs.ShowMessage(nullptr, text);
  if (kind == 1) dialogs.ShowError(nullptr, text);
  if (kind == 2) dialogs.Confirm(nullptr, text);
  QVERIFY(!shown.isEmpty());
  QCOMPARE(QString(shown).remove(QChar(0x200B)), text);
  QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(),
           qPrintable(QStringLiteral("needs %1 x %2, has %3 x %4")
                          .arg(needed.width()).arg(needed.height()).arg(room.width()).arg(room.height())));
}

TARVEX_TEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
