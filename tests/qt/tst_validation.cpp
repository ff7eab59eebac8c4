// Validation in the window: the one report of a set of entries, the red
// look of an entry box and how it goes away, and the record a valid set
// fills.
#include <QMessageBox>
#include <QtTest>

#include "TarvexTest.h"
#include "wheel/EntryRules.h"
#include "forms/uUIHandler.h"

namespace {
// The wording is repeated here in full, so a changed sentence in the program fails both the
// recorded messages and the real message boxes.
const QString kIDGreater = QStringLiteral("OD must be greater than ID");
const QString kTooLarge = QStringLiteral("Too large!  Reduce OD or Pixels per inch.");
const QString kTrackData = QStringLiteral("Missing or invalid track data");
}  // namespace

// The tests build their own window, so nothing carries over between them. TWindowFixture records
// messages in dialogs instead of stopping at a box; messageBoxesOfTheProgram makes a plain TMain
// to get the real ones.
class TestValidation : public QObject {
  Q_OBJECT

 private slots:
  void firstReportOnly_data();
  void firstReportOnly();
  void validEntriesFillTheRecord();
  void errorTextOfTheTrackCountKeepsTheRows();
  void errorLookClearsOnAClickOnly();
  void clickOnABoxWithoutErrorChangesNothing();
  void redDiameterEmptiesTheEstimate();
  void errorIsRepeatedUntilTheBoxIsCleared();
  void indexOutsideTheBoxesShowsNothing();
  void messageBoxesOfTheProgram();
  void longCustomStringsAreNotCutShort();
};

// Entries in, the one report out: `box` is the red box (0: none), with its
// text; `message` the one message box (empty: none). Neither: valid.
void TestValidation::firstReportOnly_data() {
  // Rows with two bad entries fix the order of the checks: the diameters' own limits, then OD
  // against ID, then the resolution, with the image size ahead of the track count. Reordering the
  // checks changes which report the user sees first.
  QTest::addColumn<int>("type");
  QTest::addColumn<QString>("tracks");
  QTest::addColumn<QString>("od");
  QTest::addColumn<QString>("id");
  QTest::addColumn<QString>("ppi");
  QTest::addColumn<QStringList>("rows");
  QTest::addColumn<int>("box");
  QTest::addColumn<QString>("boxText");
  QTest::addColumn<QString>("message");

  const QStringList one{"4"};
  QTest::newRow("valid") << 0 << "1" << "2.0" << "0.5" << "1200" << one << 0 << "" << "";
  // The limit itself is refused. The ID of 0.05 is below it too, yet the OD alone is reported.
  QTest::newRow("OD 0.1 refused") << 0 << "1" << "0.1" << "0.05" << "1200" << one << 2 << " > 0.1" << "";
  QTest::newRow("OD empty") << 0 << "1" << "" << "0.5" << "1200" << one << 2 << " > 0.1" << "";
  QTest::newRow("OD unreadable and 12 tracks") << 0 << "12" << "2.x" << "0.5" << "1200" << one << 2
                                              << " > 0.1" << "";
  // 1e39 is a readable number but exceeds the largest single-precision value, about 3.4e38, and is
  // treated like an unreadable entry.
  QTest::newRow("OD beyond single precision") << 0 << "1" << "1e39" << "0.5" << "1200" << one << 2
                                              << " > 0.1" << "";
  // The OD of 0.15 passes its own limit, so the check gets as far as the ID.
  QTest::newRow("ID 0.1 refused") << 0 << "1" << "0.15" << "0.1" << "1200" << one << 3 << " > 0.1" << "";
  QTest::newRow("ID empty") << 0 << "1" << "2.0" << "" << "1200" << one << 3 << " > 0.1" << "";
  QTest::newRow("equal diameters") << 0 << "1" << "2" << "2" << "1200" << one << 0 << "" << kIDGreater;
  QTest::newRow("ID before resolution") << 0 << "1" << "1" << "2" << "0" << one << 0 << "" << kIDGreater;
  QTest::newRow("resolution 0") << 0 << "1" << "2.0" << "0.5" << "0" << one << 4 << " > 0" << "";
  QTest::newRow("resolution not a number") << 0 << "1" << "2.0" << "0.5" << "12a" << one << 4 << " > 0"
                                           << "";
  // 2147483648 is 2^31, one more than a signed 32-bit integer holds. It must be refused, not wrap
  // to a negative resolution.
  QTest::newRow("resolution beyond 32 bits") << 0 << "1" << "2.0" << "0.5" << "2147483648" << one << 4
                                             << " > 0" << "";
  // The side is OD times resolution: 2.4 x 12000 = 28800 is accepted, and one more pixel per inch,
  // about 28802, is too large.
  QTest::newRow("side 28800 passes") << 0 << "1" << "2.4" << "0.5" << "12000" << one << 0 << "" << "";
  QTest::newRow("side 28802 too large") << 0 << "1" << "2.4" << "0.5" << "12001" << one << 0 << ""
                                        << kTooLarge;
  QTest::newRow("too large before 9 tracks") << 0 << "9" << "2.4" << "0.5" << "12001" << one << 0 << ""
                                             << kTooLarge;
  QTest::newRow("9 tracks") << 0 << "9" << "2.0" << "0.5" << "1200" << one << 1 << "1 to 8" << "";
  QTest::newRow("0 tracks") << 0 << "0" << "2.0" << "0.5" << "1200" << one << 1 << "1 to 8" << "";
  QTest::newRow("no track count") << 0 << "" << "2.0" << "0.5" << "1200" << one << 1 << "1 to 8" << "";
  QTest::newRow("unencoded row 0") << 0 << "1" << "2.0" << "0.5" << "1200" << QStringList{"0"} << 0 << ""
                                   << kTrackData;
  QTest::newRow("unencoded empty row") << 0 << "2" << "2.0" << "0.5" << "1200" << QStringList{"4", ""}
                                       << 0 << "" << kTrackData;
  // Rows 2 to 5 are empty and still valid, because this type takes its cell count from row 1.
  QTest::newRow("quadrature reads row 1 only") << 2 << "5" << "2.0" << "0.5" << "1200"
                                               << QStringList{"50", "", "", "", ""} << 0 << "" << "";
  // A custom row is a string of 0 and 1 cells, not a number, so the digit 2 makes it invalid.
  QTest::newRow("custom 1021") << 6 << "1" << "2.0" << "0.5" << "1200" << QStringList{"1021"} << 0 << ""
                               << kTrackData;
  QTest::newRow("custom empty row") << 6 << "2" << "2.0" << "0.5" << "1200" << QStringList{"1100", ""}
                                    << 0 << "" << kTrackData;
  // Custom tracks may differ in length, here four cells and two.
  QTest::newRow("custom 1100 and 10") << 6 << "2" << "2.0" << "0.5" << "1200"
                                      << QStringList{"1100", "10"} << 0 << "" << "";
  QTest::newRow("binary reads no rows") << 5 << "3" << "2.0" << "0.5" << "1200" << QStringList{} << 0
                                        << "" << "";
}

void TestValidation::firstReportOnly() {
  QFETCH(int, type);
  QFETCH(QString, tracks);
  QFETCH(QString, od);
  QFETCH(QString, id);
  QFETCH(QString, ppi);
  QFETCH(QStringList, rows);
  QFETCH(int, box);
  QFETCH(QString, boxText);
  QFETCH(QString, message);

  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(type, tracks, od, id, ppi, rows);
  // A case that names neither a red box nor a message is one that has to validate.
  const bool valid = box == 0 && message.isEmpty();
  QCOMPARE(w->UIHandler->ValidateData(), valid);

  QCOMPARE(w.dialogs.Messages, message.isEmpty() ? QStringList{} : QStringList{message});
  // Slot 0 is a null filler, so that the index equals the box number SetEditBoxError takes: 1
  // track count, 2 OD, 3 ID, 4 resolution. The loop starts at 1 and never touches it.
  const std::array<QLineEdit*, 5> boxes{nullptr, w->edNumTracksBox, w->edODBox, w->edIDBox,
                                        w->edPixInBox};
  for (int i = 1; i <= 4; ++i) {
    // All four boxes are checked, so a second red box fails the case as much as a missing one.
    QCOMPARE(IsRed(boxes[i]), i == box);
    if (i == box) QCOMPARE(boxes[i]->text(), boxText);
  }
  QVERIFY(w.dialogs.Errors.isEmpty());
}

void TestValidation::validEntriesFillTheRecord() {
  TWindowFixture w(TWindowFixture::Shown);
  // A larger wheel first: nothing of it may survive the next validation.
  w.Enter(0, "6", "3.0", "1.0", "600", {"7", "7", "7", "7", "7", "7"});
  QVERIFY(w->UIHandler->ValidateData());

  // The last argument marks row 2 as No Code. That is what makes its empty entry valid; an empty
  // row without the mark is refused as missing track data.
  w.Enter(0, "3", "2.0", "0.5", "1200", {"100", "", "36"}, {2});
  w->rgpDirection->SetItemIndex(1);
  w->cbxNegImage->setChecked(true);
  QVERIFY(w->UIHandler->ValidateData());
  const tarvex::WheelDef& d = w->WheelDef;
  QCOMPARE(d.WheelType, 0);
  QCOMPARE(d.NumTracks, 3);
  // 2.0 and 0.5 are exact in binary, so comparing floats for equality holds here.
  QCOMPARE(d.OuterDia, 2.0f);
  QCOMPARE(d.InnerDia, 0.5f);
  QCOMPARE(d.PixPerIn, 1200);
  QCOMPARE(d.NegImage, true);
  QCOMPARE(d.BlankTrack[1], false);
  QCOMPARE(d.BlankTrack[2], true);
  QCOMPARE(d.BlankTrack[3], false);
  QCOMPARE(d.TrackCells[1], 100);
  QCOMPARE(d.TrackCells[2], 0);
  QCOMPARE(d.TrackCells[3], 36);
  // An unencoded track of n cells alternates and starts with 0, so 100 cells are "01" fifty times.
  std::string alternating;
  for (int i = 0; i < 50; ++i) alternating += "01";
  QCOMPARE(d.TrackData[1], alternating);
  QVERIFY(d.TrackData[2].empty());
  QCOMPARE(d.TrackData[3].size(), size_t{36});
  // The first wheel had six tracks of 7 cells, so rows 4 to 6 would still hold them if validation
  // filled in just the tracks in use.
  for (int i = 4; i <= tarvex::kMaxTracks; ++i) {
    QCOMPARE(d.TrackCells[i], 0);
    QVERIFY(d.TrackData[i].empty());
    QCOMPARE(d.BlankTrack[i], false);
  }
  QVERIFY(w.dialogs.Messages.isEmpty());

  // The absolute types take their counts from the rows the window shows.
  w.Enter(5, "3", "2.0", "0.5", "1200");
  QVERIFY(w->UIHandler->ValidateData());
  QCOMPARE(w->WheelDef.TrackCells[1], 8);
  QCOMPARE(w->WheelDef.TrackCells[2], 4);
  QCOMPARE(w->WheelDef.TrackCells[3], 2);
  QCOMPARE(w->WheelDef.TrackData[3], std::string("01"));
  // Direction 1 was chosen earlier, under type 0, and has to survive the change of type.
  QCOMPARE(w->WheelDef.Direction, 1);
  w.Enter(4, "3", "2.0", "0.5", "1200");
  QVERIFY(w->UIHandler->ValidateData());
  // The Gray code strings have 2^3 = 8 cells on the inner track as well. Row 3 splits the circle
  // into the same two halves as the binary "01" above, but written out as "00001111".
  QCOMPARE(w->WheelDef.TrackData[1], std::string("01100110"));
  QCOMPARE(w->WheelDef.TrackData[3], std::string("00001111"));
}

void TestValidation::errorTextOfTheTrackCountKeepsTheRows() {
  TWindowFixture w(TWindowFixture::Shown);
  // The error text over a valid count: it is no number, so the rows stay.
  w.Enter(0, "3", "2.0", "0.5", "1200", {"10", "20", "30"});
  w->SetEditBoxError(1, QStringLiteral("1 to 8"));
  QVERIFY(IsRed(w->edNumTracksBox));
  for (int i = 1; i <= 3; ++i) {
    QVERIFY(w->edTrack[i]->isVisibleTo(w.window.get()));
    QCOMPARE(w->edTrack[i]->text(), QString::number(10 * i));
  }
  // Row 4 staying hidden shows that the arrangement is still the one for three tracks.
  QVERIFY(!w->edTrack[4]->isVisibleTo(w.window.get()));

  // A click empties the box and shows it as a plain box, no longer maroon;
  // the rows still stay.
  QTest::mouseClick(w->edNumTracksBox, Qt::LeftButton);
  QVERIFY(w->edNumTracksBox->text().isEmpty());
  QCOMPARE(w->edNumTracksBox->palette().color(QPalette::Text), QColor(0, 0, 0));
  QCOMPARE(w->edTrack[3]->text(), QStringLiteral("30"));
}

void TestValidation::errorLookClearsOnAClickOnly() {
  TWindowFixture w(TWindowFixture::Shown);
  // The test moves the keyboard focus later on, so it waits until the window is really on screen.
  QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
  w.Enter(0, "1", "2.0", "0.5", "1200", {"4"});
  w->edPixInBox->setText("0");
  QVERIFY(!w->UIHandler->ValidateData());
  QLineEdit* box = w->edPixInBox;
  QVERIFY(IsRed(box));
  QCOMPARE(box->palette().color(QPalette::Text), QColor(255, 255, 255));
  QCOMPARE(box->text(), QStringLiteral(" > 0"));

  // Moving in with Tab, and typing, leave the error look.
  w->activateWindow();
  w->edIDBox->setFocus();
  QTest::keyClick(w->edIDBox, Qt::Key_Tab);
  // keyClicks sends the key to this box directly, whichever widget has the focus after the Tab.
  QTest::keyClicks(box, "7");
  QVERIFY(IsRed(box));
  // So does a later successful validation.
  w->edPixInBox->setText("1200");
  QVERIFY(w->UIHandler->ValidateData());
  // Red therefore doesn't mean that the present text is wrong: validation reads the text afresh
  // and leaves the look of a box that passes alone.
  QVERIFY(IsRed(box));

  // A click clears it: window background, black text, no text.
  QTest::mouseClick(box, Qt::LeftButton);
  QVERIFY(!IsRed(box));
  // The expected background comes from the application's palette for this box, so the test doesn't
  // depend on the desktop's colours.
  QCOMPARE(box->palette().color(QPalette::Base), QApplication::palette(box).color(QPalette::Base));
  QCOMPARE(box->palette().color(QPalette::Text), QColor(0, 0, 0));
  QVERIFY(box->text().isEmpty());
}

void TestValidation::clickOnABoxWithoutErrorChangesNothing() {
  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(0, "1", "2.0", "0.5", "1200", {"4"});
  QLineEdit* box = w->edODBox;
  const QPalette before = box->palette();
  QTest::mouseClick(box, Qt::LeftButton);
  QCOMPARE(box->text(), QStringLiteral("2.0"));
  QCOMPARE(box->palette().color(QPalette::Base), before.color(QPalette::Base));
  QCOMPARE(box->palette().color(QPalette::Text), before.color(QPalette::Text));
  // Clearing a box that shows no error, from code, does nothing either.
  w->EditBoxClick(box);
  QCOMPARE(box->text(), QStringLiteral("2.0"));
}

void TestValidation::redDiameterEmptiesTheEstimate() {
  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(0, "1", "0.1", "0.05", "1200", {"4"});
  QVERIFY(!w->edBMPSizeBox->text().isEmpty());  // 0.1 parses
  QVERIFY(!w->UIHandler->ValidateData());
  QVERIFY(IsRed(w->edODBox));
  // The error text " > 0.1" replaces the diameter and is no number, so the estimate has nothing to
  // work from and must go blank.
  QVERIFY(w->edBMPSizeBox->text().isEmpty());
  QTest::mouseClick(w->edODBox, Qt::LeftButton);
  QVERIFY(w->edODBox->text().isEmpty());
  QVERIFY(w->edBMPSizeBox->text().isEmpty());
  QTest::keyClicks(w->edODBox, "3");
  // 3 inches at 1200 pixels per inch are 3600 pixels a side. At one bit each, 12,960,000 pixels
  // are 1,620,000 bytes, or 1.6 million. The locale supplies the decimal sign.
  QCOMPARE(w->edBMPSizeBox->text(), QLocale().toString(1.6, 'f', 1));
}

void TestValidation::errorIsRepeatedUntilTheBoxIsCleared() {
  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(0, "1", "2.0", "0.5", "1200", {"4"});
  w->edNumTracksBox->setText("0");
  QVERIFY(!w->UIHandler->ValidateData());
  // The second run reads "1 to 8" from the box instead of the 0. That is no valid count either, so
  // the same report comes again and the text is neither lost nor doubled.
  QVERIFY(!w->UIHandler->ValidateData());
  QCOMPARE(w->edNumTracksBox->text(), QStringLiteral("1 to 8"));
  QVERIFY(IsRed(w->edNumTracksBox));
  QVERIFY(w.dialogs.Messages.isEmpty());
}

void TestValidation::indexOutsideTheBoxesShowsNothing() {
  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(0, "1", "2.0", "0.5", "1200", {"4"});
  // The valid numbers are 1 to 4, so these lie just below, just above and on the negative side.
  // They must be ignored without indexing past the boxes.
  for (int index : {0, 5, -1}) w->SetEditBoxError(index, QStringLiteral("x"));
  for (QLineEdit* box : {w->edNumTracksBox, w->edODBox, w->edIDBox, w->edPixInBox}) {
    QVERIFY(!IsRed(box));
    QVERIFY(box->text() != QStringLiteral("x"));
  }
}

// The program's own boxes: the sentence, one OK button, modal until it is
// pressed.
void TestValidation::messageBoxesOfTheProgram() {
  // Declared before the window, so the directory is still there when the window is destroyed.
  QTemporaryDir dir;
  TMain main(nullptr, dir.path());
  main.show();
  struct Case {
    // A pointer to member lets one loop call the three reports, which share the same signature.
    void (TMain::*report)();
    QString text;
  };
  const Case cases[] = {{&TMain::SetIDGreaterError, kIDGreater},
                        {&TMain::SetTooLargeError, kTooLarge},
                        {&TMain::SetTrackDataError, kTrackData}};
  for (const Case& c : cases) {
    QString seen;
    // No real box has -1 buttons, so the check fails if the answering function never ran.
    int buttons = -1;
    bool modal = false;
    // This has to be set up before the report is called, because that call blocks until its box is
    // closed. The properties are read before the click, while the box is still open.
    AnswerModal<QMessageBox>([&](QMessageBox* box) {
      seen = box->text();
      buttons = box->buttons().size();
      modal = box->isModal();
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    (main.*c.report)();  // returns once the box is dismissed
    QCOMPARE(seen, c.text);
    QCOMPARE(buttons, 1);
    QVERIFY(modal);
  }
}

TARVEX_TEST_MAIN(TestValidation, QLocale::c())
// A custom track string longer than a line edit's usual 32767 characters
// reaches the entry rules whole: a long valid one is drawn as typed, one past
// the cell bound is refused instead of being cut to a different wheel.
void TestValidation::longCustomStringsAreNotCutShort() {
  TWindowFixture w(TWindowFixture::Shown);
  // 40000 ones and a closing 0 make 40001 cells. Cut at 32767, the string would lose the 0 and
  // still be a valid track, so the lengths are compared.
  const QString valid = QString(40000, QLatin1Char('1')) + QLatin1Char('0');
  w.Enter(6, "1", "2.0", "0.5", "1200", {valid});
  QCOMPARE(w->edTrack[1]->text().size(), valid.size());
  QVERIFY(w->UIHandler->ValidateData());
  QCOMPARE(w->WheelDef.TrackCells[1], 40001);

  // The bound is at least the 40001 accepted above, so a string cut at 32767 would pass here. The
  // refusal shows that the full length was counted.
  w.Enter(6, "1", "2.0", "0.5", "1200", {QString(tarvex::kMaxTrackCells + 1, QLatin1Char('1'))});
  QVERIFY(!w->UIHandler->ValidateData());
  QCOMPARE(w.dialogs.Messages, QStringList{kTrackData});
}

#include "tst_validation.moc"
