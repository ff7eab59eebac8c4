// The window's events as a user meets them: the key filters of the entry
// boxes, menu shortcuts whichever control has the focus, Ctrl+Z closing with
// the settings saved, the control events that mark the full-size image out
// of date, and the window-wide tool-tip switch.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolTip>
#include <functional>

#include "TarvexTest.h"
#include "forms/TRadioGroup.h"
#include "forms/TThumbImage.h"

namespace {

enum class Box { Tracks, PixIn, Track1, OD, ID };

QLineEdit* BoxOf(TMain& w, Box b) {
  switch (b) {
    case Box::Tracks: return w.edNumTracksBox;
    case Box::PixIn: return w.edPixInBox;
    case Box::Track1: return w.edTrack[1];
    case Box::OD: return w.edODBox;
    case Box::ID: return w.edIDBox;
  }
  return nullptr;
}

// The controls a user can put the focus on with the Tab key.
QList<QWidget*> FocusableControls(TMain& w) {
  return {w.rgpWheelType->Button(w.rgpWheelType->ItemIndex()),
          w.edNumTracksBox,
          w.edODBox,
          w.edIDBox,
          w.edPixInBox,
          w.rgpDirection->Button(0),
          w.cbxNegImage,
          w.btnValidate,
          w.edTrack[1],
          w.edTrack[2]};
}

}  // namespace

class TestEvents : public QObject {
  Q_OBJECT

  TWindowFixture fixture_;
  TMain* w_ = nullptr;

 private slots:
  void init() {
    QFile::remove(fixture_.SettingsPath());
    fixture_.dialogs.Messages.clear();
    fixture_.dialogs.Errors.clear();
    w_ = &fixture_.Restart();
    QVERIFY(fixture_.ShowActive());
  }

  void cleanup() {
    w_->hide();
    QApplication::clipboard()->clear();
  }

  // Typed keys: the box's text afterwards, and the full-size image marked
  // out of date by every character, dropped or not.
  void keyFilters_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("start");  // "=": the box's text as the window opened
    QTest::addColumn<QString>("typed");  // "\b" backspace, "^V" Ctrl+V, "W" Ctrl+W
    QTest::addColumn<QString>("expected");
    struct Case {
      const char* name;
      const char* start;
      const char* typed;
      const char* intResult;
      const char* floatResult;
    };
    const Case cases[] = {
        {"digits", "", "1207", "1207", "1207"},
        {"letters", "", "abcw", "", ""},
        {"full stop", "", "1.5", "15", "1.5"},
        {"comma", "", "1,5", "15", "15"},
        {"signs and blanks", "", "-+ e3", "3", "3"},
        {"backspace", "45", "\b", "4", "4"},
        {"Ctrl+V", "", "^V", "78", ""},
        {"Ctrl+W", "=", "W", "=", "="},
    };
    const std::pair<Box, const char*> boxes[] = {{Box::Tracks, "tracks"}, {Box::PixIn, "resolution"},
                                                 {Box::Track1, "track 1"}, {Box::OD, "outer"},
                                                 {Box::ID, "inner"}};
    for (const auto& [box, boxName] : boxes) {
      const bool isFloat = box == Box::OD || box == Box::ID;
      for (const Case& c : cases)
        QTest::addRow("%s, %s", boxName, c.name)
            << int(box) << QString::fromLatin1(c.start) << QString::fromLatin1(c.typed)
            << QString::fromLatin1(isFloat ? c.floatResult : c.intResult);
    }
  }

  void keyFilters() {
    QFETCH(int, box);
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QLineEdit* edit = BoxOf(*w_, Box(box));
    if (start == QLatin1String("=")) start = edit->text();
    if (expected == QLatin1String("=")) expected = edit->text();
    edit->setText(start);
    edit->setFocus();
    edit->end(false);
    QApplication::clipboard()->setText(QStringLiteral("78"));
    w_->WheelCurrent = true;
    if (typed == QLatin1String("^V")) {
      QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else if (typed == QLatin1String("W")) {
      QTest::keyClick(edit, Qt::Key_W, Qt::ControlModifier);
    } else if (typed == QLatin1String("\b")) {
      QTest::keyClick(edit, Qt::Key_Backspace);
    } else {
      QTest::keyClicks(edit, typed);
    }
    QCOMPARE(edit->text(), expected);
    QVERIFY(!w_->WheelCurrent);
  }

  // The editing keys are no characters: they keep working in every box.
  void editingKeysKeepWorking() {
    for (Box b : {Box::Tracks, Box::OD, Box::ID, Box::PixIn, Box::Track1}) {
      QLineEdit* edit = BoxOf(*w_, b);
      edit->setText(QStringLiteral("123"));
      edit->setFocus();
      QTest::keyClick(edit, Qt::Key_Home);
      QTest::keyClick(edit, Qt::Key_Delete);
      QTest::keyClick(edit, Qt::Key_End);
      QTest::keyClick(edit, Qt::Key_Left);
      QTest::keyClicks(edit, QStringLiteral("9"));
      QCOMPARE(edit->text(), QStringLiteral("293"));
      w_->edNumTracksBox->setText(QStringLiteral("1"));
    }
  }

  // Where the locale writes decimals with a comma, the comma is the key
  // the diameter boxes take, and number parsing reads it.
  void commaLocaleDiameters() {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    w_->edODBox->clear();
    w_->edODBox->setFocus();
    QTest::keyClicks(w_->edODBox, QStringLiteral("1.2,5"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(w_->edODBox->text(), QStringLiteral("12,5"));
  }

  void plainWTypesNothing() {
    w_->edNumTracksBox->setFocus();
    w_->edNumTracksBox->setText(QStringLiteral("1"));
    w_->edNumTracksBox->end(false);
    QTest::keyClick(w_->edNumTracksBox, Qt::Key_W);
    QCOMPARE(w_->edNumTracksBox->text(), QStringLiteral("1"));
    QVERIFY2(fixture_.dialogs.Messages.isEmpty(), qPrintable(fixture_.dialogs.Messages.join("/")));
  }

  // The menu shortcuts reach their commands whichever control has the
  // focus, also a line edit that wants Ctrl+Z for itself.
  void shortcutsFromEveryControl_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("Ctrl+S") << "mnuSaveWheel" << QKeySequence(Qt::CTRL | Qt::Key_S);
    QTest::newRow("Ctrl+E") << "mnuExport" << QKeySequence(Qt::CTRL | Qt::Key_E);
    QTest::newRow("Ctrl+R") << "mnuWheelReport" << QKeySequence(Qt::CTRL | Qt::Key_R);
    QTest::newRow("Ctrl+P") << "mnuPrint" << QKeySequence(Qt::CTRL | Qt::Key_P);
    QTest::newRow("Ctrl+Shift+P") << "mnuPrintPreview" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P);
    QTest::newRow("F1") << "mnuHelp" << QKeySequence(Qt::Key_F1);
    QTest::newRow("Ctrl+Z") << "mnuExit" << QKeySequence(Qt::CTRL | Qt::Key_Z);
  }

  void shortcutsFromEveryControl() {
    QFETCH(QString, action);
    QFETCH(QKeySequence, keys);
    w_->edNumTracksBox->setText(QStringLiteral("2"));
    w_->rgpWheelType->SetItemIndex(4);  // direction enabled, two rows
    auto* a = w_->findChild<QAction*>(action);
    QVERIFY(a);
    // The routing is what counts here, not the commands themselves.
    QObject::disconnect(a, &QAction::triggered, w_, nullptr);
    QSignalSpy spy(a, &QAction::triggered);
    for (QWidget* control : FocusableControls(*w_)) {
      control->setFocus();
      QCOMPARE(QApplication::focusWidget(), control);
      const int before = spy.count();
      QTest::keySequence(control, keys);
      QVERIFY2(spy.count() == before + 1, qPrintable(control->objectName()));
    }
  }

  // Ctrl+W previews from every control, with Shift or Alt held as well: the
  // empty track box makes each preview report once.
  void ctrlWPreviewsFromEveryControl_data() {
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Ctrl+W") << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Shift+W") << int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Ctrl+Alt+W") << int(Qt::ControlModifier | Qt::AltModifier);
  }

  void ctrlWPreviewsFromEveryControl() {
    QFETCH(int, modifiers);
    w_->edNumTracksBox->setText(QStringLiteral("2"));
    for (QWidget* control : FocusableControls(*w_)) {
      if (!control->isEnabled()) continue;  // the direction group of this type
      control->setFocus();
      QCOMPARE(QApplication::focusWidget(), control);
      const qsizetype before = fixture_.dialogs.Messages.size();
      QTest::keyClick(control, Qt::Key_W, Qt::KeyboardModifiers(modifiers));
      QCOMPARE(fixture_.dialogs.Messages.size(), before + 1);
      QCOMPARE(fixture_.dialogs.Messages.last(), QStringLiteral("Missing or invalid track data"));
    }
  }

  // A click takes the error look off an entry box; a click into a box that
  // shows no error leaves it alone.
  void clickClearsErrorLook() {
    w_->SetEditBoxError(1, QStringLiteral("1 to 8"));
    QTest::mouseClick(w_->edNumTracksBox, Qt::LeftButton);
    QCOMPARE(w_->edNumTracksBox->text(), QString());
    QTest::mouseClick(w_->edODBox, Qt::LeftButton);
    QCOMPARE(w_->edODBox->text(), QStringLiteral("2.0"));
  }

  void ctrlZClosesAndSaves() {
    w_->edPixInBox->setText(QStringLiteral("300"));
    w_->edODBox->setFocus();
    QTest::keyClick(w_->edODBox, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!w_->isVisible());
    QCOMPARE(w_->edODBox->text(), QStringLiteral("2.0"));  // no undo either
    const QByteArray bytes = fixture_.SettingsBytes();
    QCOMPARE(bytes.size(), 34);
    QCOMPARE(uint8_t(bytes[24]) | uint8_t(bytes[25]) << 8, 300);
  }

  void exitCommandClosesAndSaves() {
    w_->mnuExit->trigger();
    QVERIFY(!w_->isVisible());
    QCOMPARE(fixture_.SettingsBytes().size(), 34);
  }

  // Each entry change marks the full-size image out of date.
  void changesMarkImageOutOfDate_data() {
    QTest::addColumn<int>("change");
    QTest::newRow("wheel type") << 0;
    QTest::newRow("track count") << 1;
    QTest::newRow("direction") << 2;
    QTest::newRow("negative") << 3;
    QTest::newRow("No Code box") << 4;
    QTest::newRow("inner diameter by Delete") << 5;
    QTest::newRow("track box by Delete") << 6;
  }

  void changesMarkImageOutOfDate() {
    QFETCH(int, change);
    w_->edNumTracksBox->setText(QStringLiteral("2"));
    w_->edTrack[1]->setText(QStringLiteral("16"));
    w_->WheelCurrent = true;
    switch (change) {
      case 0: w_->rgpWheelType->SetItemIndex(2); break;
      case 1: w_->edNumTracksBox->setText(QStringLiteral("3")); break;
      case 2: w_->rgpDirection->SetItemIndex(1); break;
      case 3: w_->cbxNegImage->setChecked(true); break;
      case 4: w_->cbxNoCode[2]->setChecked(true); break;
      case 5:
        w_->edIDBox->setFocus();
        w_->edIDBox->home(false);
        QTest::keyClick(w_->edIDBox, Qt::Key_Delete);
        QCOMPARE(w_->edIDBox->text(), QStringLiteral(".5"));
        break;
      case 6:
        w_->edTrack[1]->setFocus();
        w_->edTrack[1]->home(false);
        QTest::keyClick(w_->edTrack[1], Qt::Key_Delete);
        break;
    }
    QVERIFY(!w_->WheelCurrent);
  }

  // The radio groups raise one Click per real change of the index, from the
  // code, the mouse or the arrow keys, and none for the same index.
  void radioGroupClicks() {
    TRadioGroup* g = w_->rgpWheelType;
    QSignalSpy clicks(g, &TRadioGroup::Click);
    struct Step {
      const char* what;
      std::function<void()> act;
      int index;
      int clicks;
    };
    const Step steps[] = {
        {"same index", [&] { g->SetItemIndex(0); }, 0, 0},
        {"code", [&] { g->SetItemIndex(2); }, 2, 1},
        {"mouse on another item", [&] { QTest::mouseClick(g->Button(4), Qt::LeftButton, {}, QPoint(8, 8)); }, 4, 2},
        {"mouse on the selected item", [&] { QTest::mouseClick(g->Button(4), Qt::LeftButton, {}, QPoint(8, 8)); }, 4,
         2},
        {"arrow key", [&] { g->Button(4)->setFocus(); QTest::keyClick(g->Button(4), Qt::Key_Down); }, 5, 3},
        {"none", [&] { g->SetItemIndex(-1); }, -1, 4},
        {"none again, out of range", [&] { g->SetItemIndex(9); }, -1, 4},
        {"back to an item", [&] { g->SetItemIndex(1); }, 1, 5},
    };
    for (const Step& step : steps) {
      step.act();
      QVERIFY2(g->ItemIndex() == step.index, step.what);
      QVERIFY2(clicks.count() == step.clicks, step.what);
    }
    QCOMPARE(g->TabStop(), g->Button(1));
  }

  // "Tool Tips" switches every tool tip of the window off and on at once.
  void toolTipSwitch() {
    QWidget* controls[] = {w_->edODBox, w_->rgpWheelType->Button(1), w_->cbxNegImage, w_->btnValidate,
                           w_->edTrack[1], w_->imgThumb};
    auto tipShown = [](QWidget* c) {
      QToolTip::hideText();  // hides after a short fade
      (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000);
      const QPoint at(c->width() / 2, c->height() / 2);
      QHelpEvent help(QEvent::ToolTip, at, c->mapToGlobal(at));
      QApplication::sendEvent(c, &help);
      return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    for (QWidget* c : controls) QVERIFY2(!tipShown(c).isEmpty(), qPrintable(c->objectName()));
    QCOMPARE(tipShown(w_->rgpWheelType->Button(1)), QStringLiteral("Select your desired wheel type."));

    w_->mnuToolTips->trigger();
    QVERIFY(!w_->ShowToolTips);
    QVERIFY(!w_->mnuToolTips->isChecked());
    for (QWidget* c : controls) QVERIFY2(tipShown(c).isEmpty(), qPrintable(c->objectName()));

    w_->mnuToolTips->trigger();
    QVERIFY(w_->ShowToolTips);
    QVERIFY(w_->mnuToolTips->isChecked());
    for (QWidget* c : controls) QVERIFY2(!tipShown(c).isEmpty(), qPrintable(c->objectName()));
    QToolTip::hideText();
  }

  void toolTipChoiceSurvivesRestart() {
    w_->mnuToolTipsClick();
    w_->close();
    w_ = &fixture_.Restart();
    QVERIFY(!w_->ShowToolTips);
    QVERIFY(!w_->mnuToolTips->isChecked());
  }
};

TARVEX_TEST_MAIN(TestEvents, QLocale(QLocale::English, QLocale::UnitedStates))
#include "tst_events.moc"
