// The main window as the user sees it: every designed control at its place
// with its caption, hint and tab setting, the run-time rows, the menu, the
// dialogs, the fonts and colours, and the tab sequence.
#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QFileInfo>
#include <QFontInfo>

#include "TarvexTest.h"
#include "forms/Fonts.h"
#include "forms/TRadioGroup.h"
#include "forms/TThumbImage.h"

// The slots share one window, opened once, and QtTest runs them in the order they are declared, so
// a change made by one is still there for the next. Slots that step through the wheel types
// therefore finish by selecting item 0 again. tabSequence leaves its last type, track count and
// focus behind, so focusStartsOnWheelType opens a window of its own. A new slot that alters the
// window must restore it or do the same.
class TestLayout : public QObject {
  Q_OBJECT

  TWindowFixture fixture_;
  // Null until initTestCase runs. It points at the window that fixture_.Open() returns and is not
  // deleted here, so it must not be used beyond the life of fixture_.
  TMain* w_ = nullptr;

  // Searches the whole tree below the window by object name, so controls inside the track group
  // are found as well. A missing name gives null, which the caller has to check before using the
  // result.
  QWidget* Find(const QString& name) const { return w_->findChild<QWidget*>(name); }

 private slots:
  // QtTest calls this slot by its name before the first test, which is why the others may use w_
  // without a check.
  void initTestCase() { w_ = &fixture_.Open(); }

  void window() {
    QCOMPARE(w_->windowTitle(), QStringLiteral("Tarvex Generator"));
    QCOMPARE(w_->centralWidget()->size(), QSize(794, 532));
    // Fixed size: no sizing border.
    QCOMPARE(w_->minimumSize(), w_->maximumSize());
    // The menu bar takes its height on top of the client area, so the client keeps 532 pixels
    // whatever the style makes of the menu. The positions in designedControls_data count from the
    // client's corner, not the window's.
    QCOMPARE(w_->height(), w_->menuBar()->sizeHint().height() + 532);
    // The track group fits with a margin under it.
    QCOMPARE(w_->gbxTrackData->geometry().bottom() + 1, 497);
    QVERIFY(w_->centralWidget()->height() - 497 >= 20);
    QVERIFY(!w_->windowIcon().isNull());
    QCOMPARE(w_->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(w_->font().pixelSize(), 11);
  }

  // The Tahoma-compatible font of fonts-wine lies outside fontconfig's own
  // folders; it is found by its family, and the window is drawn with it
  // (not with a stand-in that only answers to the name).
  void tahomaFoundByItsFamily() {
    // Without a font file the test is skipped rather than failed, since the result would then
    // depend on what the machine has installed.
    const QString file = FindTahomaFile();
    if (file.isEmpty()) QSKIP("no Tahoma-compatible font on this machine (fonts-wine)");
    QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
    QVERIFY(LoadTahoma());
    // QFont::family() returns the name that was asked for, even when another font is drawn.
    // QFontInfo reports the font that was matched, so this catches a substitution that the family
    // check in window() would let through.
    QCOMPARE(QFontInfo(w_->font()).family(), QStringLiteral("Tahoma"));
    QCOMPARE(QFontInfo(w_->edODBox->font()).family(), QStringLiteral("Tahoma"));
  }

  // One row per control. The geometry is relative to the parent named in the row, so a control in
  // gbxTrackData counts from that group's corner. An empty caption on a label means its text is
  // not compared: the three row labels get theirs at run time.
  void designedControls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("tabStop");
    // The values must be streamed in the order and with the types of the addColumn calls above,
    // because QtTest matches them by position.
    auto row = [](const char* name, const char* cls, const char* parent, QRect g, const char* caption,
                  const char* hint, bool tab) {
      QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(cls) << QString::fromLatin1(parent)
                          << g << QString::fromUtf8(caption) << QString::fromUtf8(hint) << tab;
    };
    row("Label1", "QLabel", "client", {432, 23, 55, 13}, "# of Tracks", "", false);
    row("Label2", "QLabel", "client", {562, 23, 61, 13}, "(8 maximum)", "", false);
    row("Label4", "QLabel", "client", {441, 56, 46, 13}, "Outer Dia", "", false);
    row("Label5", "QLabel", "client", {562, 56, 77, 13}, "(inches.decimal)", "", false);
    row("Label6", "QLabel", "client", {443, 88, 44, 13}, "Inner Dia", "", false);
    row("Label7", "QLabel", "client", {562, 88, 77, 13}, "(inches.decimal)", "", false);
    row("Label3", "QLabel", "client", {440, 119, 47, 13}, "Pixels / In", "", false);
    row("Label15", "QLabel", "client", {562, 113, 69, 13}, "Maximum size:", "", false);
    row("Label16", "QLabel", "client", {562, 126, 85, 13}, "Pix x OD = 28800", "", false);
    row("Label24", "QLabel", "client", {441, 151, 46, 13}, ".BMP Size", "", false);
    row("Label25", "QLabel", "client", {562, 151, 14, 13}, "Mb", "", false);
    row("edNumTracksBox", "QLineEdit", "client", {491, 20, 65, 21}, "",
        "Enter the total of blank + coded tracks for your wheel", true);
    row("edODBox", "QLineEdit", "client", {491, 52, 65, 21}, "",
        "The outer diameter, inches.decimal, must be greater than inner diameter", true);
    row("edIDBox", "QLineEdit", "client", {491, 84, 65, 21}, "",
        "The inner diameter, in inches.decimal, must be less than the outer diameter", true);
    row("edPixInBox", "QLineEdit", "client", {491, 116, 65, 21}, "",
        "Image resolution.  Set this for a number greater than or equal to your printer's maximum resolution.", true);
    row("edBMPSizeBox", "QLineEdit", "client", {491, 148, 65, 21}, "",
        "Approximate size, in megabytes, of the generated .BMP image file", false);
    row("rgpWheelType", "TRadioGroup", "client", {209, 15, 198, 154}, "Wheel Type", "Select your desired wheel type.",
        true);
    row("rgpDirection", "TRadioGroup", "client", {672, 16, 89, 81}, "Direction",
        "Select increasing-value direction for the Absolute Gray and Absolute Binary wheels.", true);
    row("cbxNegImage", "QCheckBox", "client", {682, 112, 65, 17}, "Negative", "Check this to generate a negative image.",
        true);
    row("btnValidate", "QPushButton", "client", {668, 144, 97, 25}, "Preview (Ctrl+W)",
        "Validates data and generates a preview of your wheel design.", true);
    row("sbxThumb", "QFrame", "client", {30, 20, 148, 148}, "", "", false);
    row("gbxTrackData", "QGroupBox", "client", {30, 192, 735, 305}, "Track Data Entry", "", false);
    row("Label9", "QLabel", "gbxTrackData", {8, 28, 57, 13}, "Outer Track", "", false);
    row("Label10", "QLabel", "gbxTrackData", {8, 280, 55, 13}, "Inner Track", "", false);
    row("lblCodeTrack", "QLabel", "gbxTrackData", {16, 53, 54, 13}, "", "", false);
    row("lblIndexTrack", "QLabel", "gbxTrackData", {16, 81, 54, 13}, "", "", false);
    row("lblQuadTrack", "QLabel", "gbxTrackData", {16, 109, 54, 13}, "", "", false);
  }

  void designedControls() {
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(bool, tabStop);

    QWidget* c = Find(name);
    QVERIFY2(c, qPrintable(name));
    // Compares the exact class, so a control replaced by a subclass with its own Q_OBJECT fails
    // here even though a qobject_cast would accept it.
    QCOMPARE(QString::fromLatin1(c->metaObject()->className()), className);
    QCOMPARE(c->parentWidget()->objectName(), parent);
    if (qobject_cast<QLabel*>(c)) {
      // A label is as wide as its caption: it keeps its top, its height and
      // the edge facing the control it names (the boxes start at 491).
      const QRect g = c->geometry();
      QCOMPARE(g.top(), geometry.top());
      QCOMPARE(g.height(), geometry.height());
      QVERIFY(g.width() >= geometry.width());
      // 487 is the right edge shared by the labels in front of the boxes, 4 pixels short of 491.
      // Label1 is one: 432 + 55 = 487, so a wider caption must grow to the left. Label5 ends at
      // 562 + 77 = 639 and stands behind its box, so its left edge is the fixed one.
      if (geometry.right() + 1 == 487) QCOMPARE(g.right(), geometry.right());
      else QCOMPARE(g.left(), geometry.left());
    } else {
      QCOMPARE(c->geometry(), geometry);
    }
    QCOMPARE(c->toolTip(), hint);
    if (!hint.isEmpty()) QCOMPARE(c->toolTipDuration(), 9000);
    if (auto* label = qobject_cast<QLabel*>(c); label && !caption.isEmpty()) QCOMPARE(label->text(), caption);
    if (auto* box = qobject_cast<QGroupBox*>(c)) QCOMPARE(box->title(), caption);
    if (auto* button = qobject_cast<QAbstractButton*>(c)) QCOMPARE(button->text(), caption);
    if (auto* group = qobject_cast<TRadioGroup*>(c)) {
      // Focus goes to a radio item and not to the frame around it, so the tab setting is read from
      // the item that TabStop() returns, and the row's tabStop value plays no part.
      QVERIFY(group->TabStop()->focusPolicy() & Qt::TabFocus);
    } else {
      // The tab setting is one bit of the focus policy. Testing that bit lets a control that also
      // takes focus by click or wheel count as a tab stop.
      QCOMPARE(bool(c->focusPolicy() & Qt::TabFocus), tabStop);
    }
  }

  void radioGroupItems() {
    // The position in this list is the item index that other slots pass to SetItemIndex: 0 is
    // Unencoded, 3 is Two Track Quad with Index, 5 is Absolute Position Binary and 6 is Custom.
    const QStringList types = {"Unencoded",
                               "Unencoded with Index Track",
                               "Two Track Quadrature",
                               "Two Track Quad with Index",
                               "Absolute Postion Gray Code",
                               "Absolute Position Binary",
                               "Custom"};
    QCOMPARE(w_->rgpWheelType->Count(), 7);
    for (int i = 0; i < 7; ++i) QCOMPARE(w_->rgpWheelType->Button(i)->text(), types[i]);
    QCOMPARE(w_->rgpDirection->Count(), 2);
    QCOMPARE(w_->rgpDirection->Button(0)->text(), QStringLiteral("Incr CW"));
    QCOMPARE(w_->rgpDirection->Button(1)->text(), QStringLiteral("Incr CCW"));
    // Every item lies inside its shown group, below the caption.
    w_->show();
    for (TRadioGroup* g : {w_->rgpWheelType, w_->rgpDirection})
      for (int i = 0; i < g->Count(); ++i) {
        QVERIFY2(g->contentsRect().contains(g->Button(i)->geometry()),
                 qPrintable(g->objectName() + QString::number(i)));
      }
  }

  void thumbnail() {
    // The picture sits at the origin of the frame's client area, inside its bevel.
    const QRect client = w_->sbxThumb->contentsRect();
    // The frame is 148 pixels square in the design, so the bevel takes 4 in each direction and
    // leaves 144, the size of the picture.
    QCOMPARE(client.size(), QSize(144, 144));
    QCOMPARE(w_->imgThumb->geometry(), QRect(client.topLeft(), QSize(144, 144)));
    QCOMPARE(w_->imgThumb->parentWidget(), w_->sbxThumb);
  }

  void sizeEstimateBoxIsReadOnly() {
    // Both properties need a check, because a read-only QLineEdit still accepts the Tab key unless
    // its focus policy is changed too.
    QVERIFY(w_->edBMPSizeBox->isReadOnly());
    QVERIFY(!(w_->edBMPSizeBox->focusPolicy() & Qt::TabFocus));
  }

  void fontsAndColours() {
    const QColor maroon(0x80, 0, 0);
    for (QLineEdit* box : {w_->edNumTracksBox, w_->edODBox, w_->edIDBox, w_->edPixInBox}) {
      QCOMPARE(box->font().family(), QStringLiteral("Tahoma"));
      QCOMPARE(box->font().pixelSize(), 11);
      QCOMPARE(box->palette().color(QPalette::Text), maroon);
    }
    // Qt passes a parent's font and palette on to its children. The group's 13 pixel maroon text
    // would reach the controls inside it, so the checks below make sure that the boxes and Label9
    // have settings of their own.
    QCOMPARE(w_->gbxTrackData->font().pixelSize(), 13);
    QCOMPARE(w_->gbxTrackData->palette().color(QPalette::WindowText), maroon);
    for (int i = 1; i <= 8; ++i) {
      QCOMPARE(w_->edTrack[i]->font().family(), QStringLiteral("Courier New"));
      QCOMPARE(w_->edTrack[i]->font().pixelSize(), 11);
      QCOMPARE(w_->edTrack[i]->palette().color(QPalette::Text), maroon);
      QCOMPARE(w_->cbxNoCode[i]->font().family(), QStringLiteral("Tahoma"));
      QCOMPARE(w_->cbxNoCode[i]->font().pixelSize(), 11);
      QCOMPARE(w_->cbxNoCode[i]->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::black));
    }
    QCOMPARE(w_->Label9->palette().color(QPalette::WindowText), QColor(Qt::black));
    // A greyed No Code box shows greyed text.
    const QPalette p = w_->cbxNoCode[1]->palette();
    // Setting a palette colour without naming a colour group changes the disabled colour as well,
    // and a greyed box would then look enabled. This fails if black is applied that way.
    QVERIFY(p.color(QPalette::Disabled, QPalette::WindowText) != p.color(QPalette::Active, QPalette::WindowText));
  }

  // The labels' widths fit their captions: none is cut off.
  void captionsFit() {
    for (QLabel* l : w_->findChildren<QLabel*>())
      if (!l->text().isEmpty())
        QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width(), qPrintable(l->objectName()));
  }

  void trackRows() {
    for (int i = 1; i <= 8; ++i) {
      QCheckBox* check = w_->cbxNoCode[i];
      QLineEdit* edit = w_->edTrack[i];
      QCOMPARE(check->parentWidget(), w_->gbxTrackData);
      QCOMPARE(edit->parentWidget(), w_->gbxTrackData);
      // Rows are 28 pixels apart and numbered from 1. Row 8 has its check box at 54 + 196 = 250
      // and its edit box at 248, which ends at 270 and so stays inside the group's 305. The edit's
      // width is left out here because it varies with the wheel type.
      QCOMPARE(check->geometry(), QRect(15, 54 + 28 * (i - 1), 65, 17));
      QCOMPARE(edit->geometry().topLeft(), QPoint(85, 52 + 28 * (i - 1)));
      QCOMPARE(edit->height(), 22);
      QCOMPARE(check->text(), QStringLiteral("No Code"));
      QCOMPARE(check->toolTip(), i == 1 ? QString() : QStringLiteral("Check for a blank track"));
      QVERIFY(edit->focusPolicy() & Qt::TabFocus);
      QVERIFY(check->focusPolicy() & Qt::TabFocus);
    }
    // The widest track box stays inside its group.
    w_->rgpWheelType->SetItemIndex(6);
    // Type 6 gives the widest box: from 85 to 720 it is 635 pixels wide, 15 short of the group's
    // right edge at 735.
    QCOMPARE(w_->edTrack[1]->geometry().right() + 1, 720);
    QVERIFY(w_->gbxTrackData->rect().contains(w_->edTrack[1]->geometry()));
    w_->rgpWheelType->SetItemIndex(0);
  }

  // The row labels get their captions (" Code Track", "        I Track", ...)
  // only when the rows are arranged; they must fit then as well.
  void trackLabelsFitForEveryType() {
    for (int t = 0; t < 7; ++t) {
      w_->rgpWheelType->SetItemIndex(t);
      for (QLabel* l : {w_->lblCodeTrack, w_->lblIndexTrack, w_->lblQuadTrack}) {
        // isHidden() tells whether the label itself was hidden. isVisible() would also be false
        // while the window is not on screen, and the loop would then skip labels that need
        // checking.
        if (l->isHidden()) continue;
        const int needed = l->fontMetrics().horizontalAdvance(l->text());
        QVERIFY2(needed <= l->width(), qPrintable(QStringLiteral("type %1, %2 \"%3\": %4 px of text in %5 px")
                                                      .arg(t)
                                                      .arg(l->objectName(), l->text())
                                                      .arg(needed)
                                                      .arg(l->width())));
        // Nothing to its right is covered: the row's track box starts after it.
        QVERIFY(l->geometry().right() < w_->edTrack[1]->geometry().left());
      }
    }
    w_->rgpWheelType->SetItemIndex(0);
  }

  void noLabelReadsCodeTrack() {
    for (int t = 0; t < 7; ++t) {
      w_->rgpWheelType->SetItemIndex(t);
      for (QLabel* l : {w_->lblCodeTrack, w_->lblIndexTrack, w_->lblQuadTrack}) {
        // The comparison is exact, so " Code Track" with its leading blank passes and the same
        // words without it fail.
        QVERIFY(l->isHidden() || l->text() != QStringLiteral("Code Track"));
        // The captions with leading blanks are not cut off.
        if (!l->isHidden()) QVERIFY(l->fontMetrics().horizontalAdvance(l->text()) <= l->width());
      }
    }
    w_->rgpWheelType->SetItemIndex(0);
  }

  void menu() {
    // An empty caption marks a separator. Such an entry has an empty shortcut too, which the check
    // compares like the others.
    struct Item {
      QAction* action;
      const char* caption;
      QKeySequence shortcut;
    };
    const Item file[] = {{w_->mnuOpenDesign, "Open Design...", QKeySequence(Qt::CTRL | Qt::Key_O)},
                         {w_->mnuSaveDesignAs, "Save Design As...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
                         {w_->N0, "", {}},
                         {w_->mnuSaveWheel, "Save Tarvex As...", QKeySequence(Qt::CTRL | Qt::Key_S)},
                         {w_->mnuExport, "Export...", QKeySequence(Qt::CTRL | Qt::Key_E)},
                         {w_->mnuWheelReport, "Wheel Report", QKeySequence(Qt::CTRL | Qt::Key_R)},
                         {w_->N1, "", {}},
                         {w_->mnuPrint, "Print", QKeySequence(Qt::CTRL | Qt::Key_P)},
                         {w_->mnuPrintPreview, "Print Preview...",
                          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)},
                         {w_->N2, "", {}},
                         {w_->mnuExit, "Exit", QKeySequence(Qt::CTRL | Qt::Key_Z)}};
    const Item help[] = {{w_->mnuHelp, "Help", QKeySequence(Qt::Key_F1)},
                         {w_->N3, "", {}},
                         {w_->mnuToolTips, "Tool Tips", {}},
                         {w_->N4, "", {}},
                         {w_->mnuAbout, "About...", {}}};
    QCOMPARE(w_->menuBar()->actions().size(), 2);
    QCOMPARE(w_->File1->title(), QStringLiteral("File"));
    QCOMPARE(w_->Help1->title(), QStringLiteral("Help"));
    // A failed QCOMPARE returns from the lambda alone: the failure is recorded, but the second
    // menu is still checked. The sizes are compared first so that actions[i] cannot run past the
    // end of the menu's list.
    auto check = [](QMenu* menu, const Item* items, qsizetype n) {
      const QList<QAction*> actions = menu->actions();
      QCOMPARE(actions.size(), n);
      for (int i = 0; i < n; ++i) {
        QCOMPARE(actions[i], items[i].action);
        QCOMPARE(actions[i]->isSeparator(), !*items[i].caption);
        if (*items[i].caption) QCOMPARE(actions[i]->text(), QString::fromLatin1(items[i].caption));
        QCOMPARE(actions[i]->shortcut(), items[i].shortcut);
      }
    };
    check(w_->File1, file, std::size(file));
    check(w_->Help1, help, std::size(help));
    QVERIFY(w_->mnuToolTips->isCheckable());
    QVERIFY(w_->mnuToolTips->isChecked());
  }

  void dialogs() {
    // The dialog's settings are read without opening it, so no file is written and nothing waits
    // for a user.
    QCOMPARE(w_->dlgBmpSave->nameFilters(), QStringList{QStringLiteral("Bitmap Files (*.bmp)")});
    QCOMPARE(w_->dlgBmpSave->defaultSuffix(), QStringLiteral("bmp"));
    QCOMPARE(w_->dlgBmpSave->acceptMode(), QFileDialog::AcceptSave);
    QVERIFY(w_->dlgBmpSave->isHidden());
    QVERIFY(w_->dlgPrinterSetup);
  }

  // The order a user meets with the Tab key: disabled and hidden controls
  // are skipped, the radio groups are entered at their selected item.
  void tabSequence_data() {
    // Each expected list starts and ends with rgpWheelType, which shows that the chain closes and
    // that no further control takes focus on the way. The first row has 13 entries for 12
    // different stops. A change in which controls are enabled or shown for a type has to be
    // reflected here.
    QTest::addColumn<int>("wheelType");
    QTest::addColumn<QString>("tracks");
    QTest::addColumn<QStringList>("expected");
    const QStringList top = {"rgpWheelType", "edNumTracksBox", "edODBox", "edIDBox", "edPixInBox"};
    const QStringList middle = {"cbxNegImage", "btnValidate"};
    QTest::newRow("Unencoded, 3 tracks")
        << 0 << "3"
        << top + middle +
               QStringList{"edTrack1", "cbxNoCode2", "edTrack2", "cbxNoCode3", "edTrack3", "rgpWheelType"};
    QTest::newRow("Absolute Position Binary, 2 tracks")
        << 5 << "2" << top + QStringList{"rgpDirection"} + middle + QStringList{"edTrack1", "edTrack2", "rgpWheelType"};
    QTest::newRow("Two Track Quad with Index, 5 tracks")
        << 3 << "5" << top + middle + QStringList{"edTrack1", "rgpWheelType"};
  }

  void tabSequence() {
    QFETCH(int, wheelType);
    QFETCH(QString, tracks);
    QFETCH(QStringList, expected);
    w_->rgpWheelType->SetItemIndex(wheelType);
    w_->edNumTracksBox->setText(tracks);
    // QApplication::focusWidget() is null while no window of the program is active, so the window
    // must be active before focus is set and read.
    QVERIFY(fixture_.ShowActive());
    w_->rgpWheelType->TabStop()->setFocus();
    QStringList seen;
    for (int i = 0; i < expected.size(); ++i) {
      QWidget* f = QApplication::focusWidget();
      QVERIFY(f);
      // A radio item counts as its group.
      QWidget* named = qobject_cast<QRadioButton*>(f) ? f->parentWidget() : f;
      // The name is noted before Tab is pressed, so the starting control is the first entry and
      // the last press leads to a control that is not recorded.
      seen << named->objectName();
      QTest::keyClick(f, Qt::Key_Tab);
    }
    QCOMPARE(seen, expected);
    // Moving through the window with Tab must not change the selection: the group's entry point is
    // still the item chosen at the start.
    QCOMPARE(w_->rgpWheelType->TabStop(), w_->rgpWheelType->Button(wheelType));
  }

  void focusStartsOnWheelType() {
    TWindowFixture other;
    TMain& w = other.Open();
    QVERIFY(other.ShowActive());
    // Nothing has set focus in this new window, so the first radio item must have it from
    // start-up.
    QCOMPARE(QApplication::focusWidget(), w.rgpWheelType->Button(0));
  }
};

TARVEX_TEST_MAIN(TestLayout, QLocale(QLocale::English, QLocale::UnitedStates))
#include "tst_layout.moc"
