// The eight track rows on the window for each wheel type and track count,
// the raised counts, the No Code boxes and the emptying of the rows.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "TarvexTest.h"
#include "forms/TRadioGroup.h"
#include "wheel/TrackRows.h"
#include "forms/uUIHandler.h"

namespace {

// One row as text: the No Code box ("-" hidden, "[ ]", "[x]", "[grey]")
// and the track box ("-" hidden, else width, "ro" when read-only, the text
// in quotes and "#" for the cell-count tip or "s" for the track-string tip).
QString NoCodeText(bool visible, bool enabled, bool checked) {
  // Hidden wins over disabled and disabled over checked, so a greyed box reads "[grey]" whether or
  // not it is ticked. A tick on a greyed box therefore can't be seen in these lines.
  if (!visible) return QStringLiteral("-");
  if (!enabled) return QStringLiteral("[grey]");
  return checked ? QStringLiteral("[x]") : QStringLiteral("[ ]");
}

// A tip that is neither of the two known texts becomes "?", which no spelled-out screen contains,
// so a wrong or empty tip on a visible row fails the comparison.
QString HintMark(const QString& hint) {
  if (hint == QLatin1String(tarvex::kCellsHint)) return QStringLiteral("#");
  if (hint == QLatin1String(tarvex::kStringHint)) return QStringLiteral("s");
  return QStringLiteral("?");
}

// A hidden box gives "-" alone: its width, text and tip are left out and may hold anything. The
// text and the tip mark go in through one two-argument arg() call, so a percent sign in the text
// isn't taken for a placeholder. Width 42, read-only, text 8 and the cell-count tip give "42 ro
// '8'#".
QString TrackText(bool visible, int width, bool readOnly, const QString& text, const QString& hint) {
  if (!visible) return QStringLiteral("-");
  return QStringLiteral("%1%2 '%3'%4")
      .arg(width)
      .arg(readOnly ? QStringLiteral(" ro") : QString())
      .arg(text, HintMark(hint));
}

// isHidden() asks for the label's own state. isVisible() would also be false for a shown label
// while its window is not on screen.
QString LabelText(const QLabel* l) { return l->isHidden() ? QStringLiteral("-") : QLatin1Char('\'') + l->text() + QLatin1Char('\''); }

// The whole arrangement, one line per row, so a failure prints as a diff.
QStringList Describe(const TMain& w) {
  QStringList lines;
  // The count has to stay the first line, because nonNumberLeavesRows replaces entry 0 to leave it
  // out of its comparison.
  lines << QStringLiteral("count %1").arg(w.edNumTracksBox->text());
  lines << QStringLiteral("labels %1 %2 %3")
               .arg(LabelText(w.lblCodeTrack), LabelText(w.lblIndexTrack), LabelText(w.lblQuadTrack));
  lines << QStringLiteral("direction %1").arg(w.rgpDirection->isEnabled() ? "on" : "off");
  // These bounds are state of the handler that no widget shows. They are compared too because they
  // decide which boxes act: noCodeBox relies on 2..3 for three unencoded tracks.
  lines << QStringLiteral("no code rows %1..%2").arg(UIHandler->FirstNoCodeRow).arg(UIHandler->LastNoCodeRow);
  for (int i = 1; i <= 8; ++i) {
    const QCheckBox* c = w.cbxNoCode[i];
    const QLineEdit* e = w.edTrack[i];
    lines << QStringLiteral("%1: %2 %3")
                 .arg(i)
                 .arg(NoCodeText(!c->isHidden(), c->isEnabled(), c->isChecked()),
                      TrackText(!e->isHidden(), e->width(), e->isReadOnly(), e->text(), e->toolTip()));
  }
  return lines;
}

// The same lines from the core's plain-data arrangement.
QStringList Expected(int type, int n, const QString& countText) {
  // This calls the same core function for the expected side, so it proves that the window agrees
  // with the core, not that the core is right. The literal lists in screens_data pin the values
  // themselves.
  const tarvex::TrackRowsArrangement a = tarvex::ArrangeTrackRows(type, n);
  auto label = [](bool visible, const std::string& text) {
    return visible ? QLatin1Char('\'') + QString::fromStdString(text) + QLatin1Char('\'') : QStringLiteral("-");
  };
  QStringList lines;
  // An in-range count is shown as the core returns it, possibly raised: type 3 with 2 reads "count
  // 3". Otherwise the box must still hold the typed text, such as 9.
  lines << QStringLiteral("count %1").arg(a.CountInRange ? QString::number(a.Count) : countText);
  lines << QStringLiteral("labels %1 %2 %3")
               .arg(label(a.CodeLabelVisible, a.CodeLabel), label(a.IndexLabelVisible, a.IndexLabel),
                    label(a.QuadLabelVisible, a.QuadLabel));
  lines << QStringLiteral("direction %1").arg(a.DirectionEnabled ? "on" : "off");
  lines << QStringLiteral("no code rows %1..%2").arg(a.FirstNoCodeRow).arg(a.LastNoCodeRow);
  for (int i = 1; i <= 8; ++i) {
    const tarvex::TrackRowState& r = a.Rows[i];
    lines << QStringLiteral("%1: %2 %3")
                 .arg(i)
                 .arg(NoCodeText(r.NoCodeVisible, r.NoCodeEnabled, false),
                      TrackText(r.EditVisible, r.EditWidth, r.EditReadOnly, QString::fromStdString(r.EditText),
                                QString::fromLatin1(r.EditHint)));
  }
  return lines;
}

}  // namespace

// The test functions share one window, so entries, ticks and WheelCurrent carry over from one to
// the next. Each of them calls Arrange before it checks anything, and a new one must do the same.
class TestTrackRows : public QObject {
  Q_OBJECT

  TWindowFixture fixture_;
  // Null until initTestCase has opened the window through the fixture. The tests borrow it and
  // don't delete it.
  TMain* w_ = nullptr;

  // Wheel type t with the count text typed afterwards, as a user does it.
  void Arrange(int type, const QString& count) {
    // Emptying the box first makes the last setText a real change even when the count equals the
    // previous one; a line edit sends no textChanged for the same text. It also keeps the old
    // count from being applied to the new type.
    w_->edNumTracksBox->setText(QString());
    w_->rgpWheelType->SetItemIndex(type);
    w_->edNumTracksBox->setText(count);
  }

 private slots:
  void initTestCase() { w_ = &fixture_.Open(); }

  // The screens a user meets, spelled out.
  void screens_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QStringList>("expected");
    const QString hidden = QStringLiteral("- -");
    // Pads the list to eight rows with hidden ones and puts the row number in front, so a case
    // lists its rows just down to the last visible one. One entry gives "1: ..." and then "2: - -"
    // to "8: - -".
    auto rows = [&](QStringList shown) {
      while (shown.size() < 8) shown << hidden;
      for (int i = 0; i < 8; ++i) shown[i] = QString::number(i + 1) + QStringLiteral(": ") + shown[i];
      return shown;
    };
    QTest::newRow("Unencoded, 3")
        << 0 << "3"
        << QStringList{"count 3", "labels - - -", "direction off", "no code rows 2..3"} +
               rows({"[grey] 42 ''#", "[ ] 42 ''#", "[ ] 42 ''#"});
    // Row 1 still shows its greyed box, but with a single track there is no row left that may be
    // blank, hence 0..0.
    QTest::newRow("Unencoded, 1")
        << 0 << "1"
        << QStringList{"count 1", "labels - - -", "direction off", "no code rows 0..0"} + rows({"[grey] 42 ''#"});
    QTest::newRow("Custom, 2")
        << 6 << "2"
        << QStringList{"count 2", "labels - - -", "direction off", "no code rows 2..2"} +
               rows({"[grey] 635 ''s", "[ ] 635 ''s"});
    // Row 1 takes the code track's count and row 2, the index track, has no entry. Rows 3 and 4
    // are beyond what the type uses: they show a greyed No Code box and no track box.
    QTest::newRow("Unencoded with Index Track, 4")
        << 1 << "4"
        << QStringList{"count 4", "labels ' Code Track' 'Index Track' -", "direction off", "no code rows 3..4"} +
               rows({"- 42 ''#", hidden, "[grey] -", "[grey] -"});
    QTest::newRow("Two Track Quadrature, 1 raised to 2")
        << 2 << "1"
        << QStringList{"count 2", "labels '        I Track' '       Q Track' -", "direction off",
                       "no code rows 0..0"} +
               rows({"- 42 ''#"});
    QTest::newRow("Two Track Quad with Index, 2 raised to 3")
        << 3 << "2"
        << QStringList{"count 3", "labels '        I Track' '       Q Track' 'Index Track'", "direction off",
                       "no code rows 0..0"} +
               rows({"- 42 ''#"});
    QTest::newRow("Two Track Quad with Index, 5")
        << 3 << "5"
        << QStringList{"count 5", "labels '        I Track' '       Q Track' 'Index Track'", "direction off",
                       "no code rows 4..5"} +
               rows({"- 42 ''#", hidden, hidden, "[grey] -", "[grey] -"});
    // Row i of n shows 2^(n-i+1) cells, after the count is raised: with n = 2 that is 4 and 2.
    // With eight tracks, below, row 1 reaches 256.
    QTest::newRow("Absolute Postion Gray Code, 1 raised to 2")
        << 4 << "1"
        << QStringList{"count 2", "labels - - -", "direction on", "no code rows 0..0"} +
               rows({"- 42 ro '4'#", "- 42 ro '2'#"});
    QTest::newRow("Absolute Position Binary, 3")
        << 5 << "3"
        << QStringList{"count 3", "labels - - -", "direction on", "no code rows 0..0"} +
               rows({"- 42 ro '8'#", "- 42 ro '4'#", "- 42 ro '2'#"});
    QTest::newRow("Absolute Position Binary, 8")
        << 5 << "8"
        << QStringList{"count 8", "labels - - -", "direction on", "no code rows 0..0"} +
               rows({"- 42 ro '256'#", "- 42 ro '128'#", "- 42 ro '64'#", "- 42 ro '32'#", "- 42 ro '16'#",
                     "- 42 ro '8'#", "- 42 ro '4'#", "- 42 ro '2'#"});
    // Above 8 the count stays in the box as typed, but the rows go and the direction is switched
    // off, although this type uses it.
    QTest::newRow("Absolute Position Binary, 9")
        << 5 << "9" << QStringList{"count 9", "labels - - -", "direction off", "no code rows 0..0"} + rows({});
    // Zero is not raised to the type's minimum of 3, unlike the 2 above. It counts as out of range
    // and hides the rows.
    QTest::newRow("Two Track Quad with Index, 0")
        << 3 << "0" << QStringList{"count 0", "labels - - -", "direction off", "no code rows 0..0"} + rows({});
  }

  void screens() {
    QFETCH(int, type);
    QFETCH(QString, count);
    QFETCH(QStringList, expected);
    Arrange(type, count);
    QCOMPARE(Describe(*w_), expected);
  }

  // Every type with the counts that matter, against the core's arrangement.
  void everyTypeAndCount_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("count");
    // The counts 0, 9 and -1 lie outside 1 to 8, while 1 and 2 are below the minimum of some types
    // and get raised. Seven types by eight counts make 56 cases.
    for (int t = 0; t < 7; ++t)
      for (int n : {0, 1, 2, 3, 4, 8, 9, -1})
        QTest::addRow("type %d, %d", t, n) << t << n;
  }

  void everyTypeAndCount() {
    QFETCH(int, type);
    QFETCH(int, count);
    Arrange(type, QString::number(count));
    QCOMPARE(Describe(*w_), Expected(type, count, QString::number(count)));
  }

  // A count that is no whole number leaves the rows as they were.
  void nonNumberLeavesRows_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("letters") << "abc";
    // This is the text a failed validation puts into the count box, so showing that error must not
    // wipe what the user entered.
    QTest::newRow("error text") << "1 to 8";
    QTest::newRow("decimal") << "2.5";
  }

  void nonNumberLeavesRows() {
    QFETCH(QString, text);
    Arrange(0, "3");
    // An entry in row 2 and a tick in row 3 are what a fresh arrangement would remove, so they
    // reveal one that happens by mistake.
    w_->edTrack[2]->setText("17");
    w_->cbxNoCode[3]->setChecked(true);
    const QStringList before = Describe(*w_);
    w_->edNumTracksBox->setText(text);
    QStringList after = Describe(*w_);
    after[0] = before[0];  // the count box itself changed
    QCOMPARE(after, before);
  }

  void noCodeBox() {
    Arrange(0, "3");
    QVERIFY(fixture_.ShowActive());
    w_->edTrack[2]->setText("12");
    // Set by hand, so that the check below shows the click itself clearing it.
    w_->WheelCurrent = true;
    // The click lands 8 pixels from the left edge, on the tick square. The middle of a check box
    // wider than its text may not react to the mouse.
    QTest::mouseClick(w_->cbxNoCode[2], Qt::LeftButton, {}, QPoint(8, w_->cbxNoCode[2]->height() / 2));
    QVERIFY(w_->cbxNoCode[2]->isChecked());
    QVERIFY(!w_->WheelCurrent);
    QCOMPARE(w_->edTrack[2]->text(), QString());
    QVERIFY(w_->edTrack[2]->isReadOnly());
    QVERIFY(!w_->edTrack[2]->isHidden());

    // Unticking unlocks the entry but doesn't bring the 12 back; ticking had already emptied it.
    w_->cbxNoCode[2]->setChecked(false);
    QVERIFY(!w_->edTrack[2]->isReadOnly());
    QCOMPARE(w_->edTrack[2]->text(), QString());

    // The outermost track cannot be declared blank.
    QTest::mouseClick(w_->cbxNoCode[1], Qt::LeftButton, {}, QPoint(8, w_->cbxNoCode[1]->height() / 2));
    QVERIFY(!w_->cbxNoCode[1]->isChecked());
    // A box outside the No Code rows does nothing to its row.
    w_->edTrack[1]->setText("5");
    // setChecked works on a disabled box, where a mouse click doesn't, so the handler gets the
    // change and has to ignore it: row 1 is outside 2..3.
    w_->cbxNoCode[1]->setChecked(true);
    QCOMPARE(w_->edTrack[1]->text(), QStringLiteral("5"));
    QVERIFY(!w_->edTrack[1]->isReadOnly());
  }

  // Another type or another valid count starts every row afresh.
  void changeEmptiesRows_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("count");
    QTest::newRow("other count") << 0 << "4";
    QTest::newRow("other type") << 6 << "3";
  }

  void changeEmptiesRows() {
    QFETCH(int, type);
    QFETCH(QString, count);
    Arrange(0, "3");
    for (int i = 1; i <= 3; ++i) w_->edTrack[i]->setText("7");
    w_->cbxNoCode[3]->setChecked(true);
    // Set after the entries and the tick, so that the change of type or count below is what has to
    // clear it.
    w_->WheelCurrent = true;
    // Starting from type 0 and count 3, each case alters one of the two; the other call sets the
    // value already there. Either change has to empty the rows by itself.
    w_->rgpWheelType->SetItemIndex(type);
    w_->edNumTracksBox->setText(count);
    QVERIFY(!w_->WheelCurrent);
    for (int i = 1; i <= 8; ++i) {
      QCOMPARE(w_->edTrack[i]->text(), QString());
      QVERIFY(!w_->cbxNoCode[i]->isChecked());
      // Row 3 was locked by its tick, so removing the tick has to unlock the entry as well.
      QVERIFY(!w_->edTrack[i]->isReadOnly());
    }
  }

  void fromCustomToOtherTypes() {
    for (int t : {0, 1, 2, 3, 4, 5}) {
      // Going back to eight custom tracks in each round gives the rows wide boxes and the
      // track-string tip again. The type change alone must then restore width and tip, as the
      // count is left at 8.
      Arrange(6, "8");
      w_->rgpWheelType->SetItemIndex(t);
      for (int i = 1; i <= 8; ++i) {
        if (w_->edTrack[i]->isHidden()) continue;
        QCOMPARE(w_->edTrack[i]->width(), 42);
        QCOMPARE(w_->edTrack[i]->toolTip(), QString::fromLatin1(tarvex::kCellsHint));
      }
    }
  }

  // The user types the count: raised at once, and the box shows it.
  void typedCountIsRaised() {
    Arrange(3, "");
    QVERIFY(fixture_.ShowActive());
    w_->edNumTracksBox->setFocus();
    // One key press has to be enough, with no Enter and no loss of focus: type 3 needs three
    // tracks, so the 1 becomes 3.
    QTest::keyClick(w_->edNumTracksBox, Qt::Key_1);
    QCOMPARE(w_->edNumTracksBox->text(), QStringLiteral("3"));
    QVERIFY(w_->lblQuadTrack->isVisibleTo(w_));
  }
};

TARVEX_TEST_MAIN(TestTrackRows, QLocale(QLocale::English, QLocale::UnitedStates))
#include "tst_trackrows.moc"
