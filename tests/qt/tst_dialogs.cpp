// The program's own boxes (TQtDialogs): each message, error and question box
// is wide enough for its whole title, also under a short text.
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include "TarvexTest.h"

class TestDialogs : public QObject {
  Q_OBJECT

 private slots:
  void boxesShowTheirWholeTitle_data();
  void boxesShowTheirWholeTitle();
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
  QTimer::singleShot(0, [&] {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        title = box->windowTitle();
        width = box->width();
        box->done(QMessageBox::No);
        return;
      }
      QTest::qWait(10);
    }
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

TARVEX_TEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
