// "Save Tarvex As...": the file's exact layout, the picture as a real BMP
// reader sees it, the overwrite question, failed writes, and the full-size
// image drawn again for every save.
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include "TarvexTest.h"
#include "forms/TThumbImage.h"

namespace {

// The 62 header bytes of a one-bit BMP of side s, built from the field table.
QByteArray ExpectedHeader(int s) {
  // BMP rows are padded to whole 32-bit words. Side 33 gives (33 + 31) / 32 = 2 words, 8 bytes;
  // side 1200 gives 38 words, 152 bytes.
  const quint32 row = ((s + 31) / 32) * 4;
  // Everything starts at zero, so the fields not set below (the reserved words, the compression,
  // the resolution and colour 0) are checked as zero too.
  QByteArray h(62, '\0');
  // BMP fields are little-endian whatever the host, and several sit at offsets that are not
  // multiples of their size, so they go in through raw byte positions rather than a struct.
  auto u16 = [&](int at, quint16 v) { qToLittleEndian(v, h.data() + at); };
  auto u32 = [&](int at, quint32 v) { qToLittleEndian(v, h.data() + at); };
  h[0] = 'B';
  h[1] = 'M';
  u32(2, 62 + row * s);  // bfSize
  u32(10, 62);           // bfOffBits
  u32(14, 40);           // biSize
  u32(18, s);            // biWidth
  u32(22, s);            // biHeight, bottom-up
  u16(26, 1);            // biPlanes
  u16(28, 1);            // biBitCount
  u32(34, row * s);      // biSizeImage
  u32(46, 2);            // biClrUsed
  u32(58, 0x00FFFFFF);   // colour 1 white; colour 0 stays black
  return h;
}

}  // namespace

class TestSave : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before every test function and again before every data row, so no row sees
  // files left by another. Replacing the pointer deletes the previous folder.
  void init() { scratch = std::make_unique<QTemporaryDir>(); }
  void fileLayout_data();
  void fileLayout();
  void negativeDiffersOnlyInPixelRows();
  void realReaderSeesThePreviewTheSameWayUp();
  void overwriteQuestion_data();
  void overwriteQuestion();
  void cancelAndInvalidEntriesWriteNothing();
  void emptyImageIsRefused();
  void failedWriteKeepsTheOldFile_data();
  void failedWriteKeepsTheOldFile();
  void savingTwiceDrawsTwice();
  void saveDialogKeepsTheLastPath();
  void questionIsAConfirmationBox_data();
  void questionIsAConfirmationBox();

 private:
  QString Path(const QString& name) const { return scratch->filePath(name); }
  std::unique_ptr<QTemporaryDir> scratch;
};

// The sizes are 62 header bytes plus the padded row times the side: 62 + 152 x 1200 = 182462, 62 +
// 8 x 33 = 326 and 62 + 4 x 1 = 66. They are written out as literals so that they check the row
// formula in ExpectedHeader as well.
void TestSave::fileLayout_data() {
  QTest::addColumn<QString>("ppi");
  QTest::addColumn<QString>("od");
  QTest::addColumn<int>("side");
  QTest::addColumn<qint64>("fileSize");
  QTest::newRow("S=1200: 600 ppi, 2 in") << "600"
                                         << "2.0" << 1200 << qint64(182462);
  QTest::newRow("S=33: 31 pad bits a row") << "33"
                                           << "1.0" << 33 << qint64(326);
  QTest::newRow("S=1") << "1"
                       << "1.0" << 1 << qint64(66);
}

void TestSave::fileLayout() {
  QFETCH(QString, ppi);
  QFETCH(QString, od);
  QFETCH(int, side);
  QFETCH(qint64, fileSize);
  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(0, "1", od, "0.5", ppi, {"12"});
  w.dialogs.SavePath = Path("wheel.bmp");
  w->mnuSaveWheelAsClick();
  QVERIFY2(w.dialogs.Errors.isEmpty(), qPrintable(w.dialogs.Errors.join('\n')));
  const QByteArray file = ReadAll(Path("wheel.bmp"));
  QCOMPARE(file.size(), fileSize);
  // As spaced hex, a failure shows which header byte differs.
  QCOMPARE(file.left(62).toHex(' '), ExpectedHeader(side).toHex(' '));
  // The rows are the image's own rows, pad bits zero.
  QCOMPARE(file.mid(62), QByteArray(reinterpret_cast<const char*>(w->WheelBmp->Bits()),
                                    static_cast<qsizetype>(w->WheelBmp->ByteCount())));
  const int row = ((side + 31) / 32) * 4;
  for (int r = 0; r < side; ++r) {
    // Rows follow the header without gaps, so row r ends at byte 62 + (r + 1) * row - 1. Any
    // padding reaches into this last byte.
    const uchar last = uchar(file[62 + r * row + row - 1]);
    // The mask covers the pad bits that fall in the last byte. Side 33 has 32 - 1 = 31 of them, so
    // the mask is 0xFF and the whole byte must be zero. The condition is needed: a side that is a
    // multiple of 32 has no padding, and a shift by 32 would be undefined.
    if (side % 32) QCOMPARE(last & ((1u << (32 - side % 32)) - 1) & 0xFF, 0u);
  }
  QVERIFY(!w->WheelCurrent);  // the next save draws again
  // The scratch folder is new, so no file exists under this name and there is nothing to ask.
  QVERIFY(w.dialogs.Questions.isEmpty());
  QVERIFY(!w.dialogs.CursorAtBox.contains(true));
  QVERIFY(!WaitCursorShown());
}

void TestSave::negativeDiffersOnlyInPixelRows() {
  QByteArray files[2];
  // Each polarity gets a window of its own with the same entries, so the check box is the only
  // difference between the two files.
  for (int negative = 0; negative < 2; ++negative) {
    TWindowFixture w(TWindowFixture::Shown);
    w.Enter(1, "2", "2.0", "0.5", "600", {"16"});
    w->cbxNegImage->setChecked(negative == 1);
    w.dialogs.SavePath = Path(negative ? "neg.bmp" : "pos.bmp");
    w->mnuSaveWheelAsClick();
    files[negative] = ReadAll(w.dialogs.SavePath);
  }
  QCOMPARE(files[0].size(), qsizetype(182462));
  QCOMPARE(files[1].size(), files[0].size());
  // The header range includes the colour table, so a negative made by swapping the two colours
  // instead of inverting the pixels fails here.
  QCOMPARE(files[1].left(62), files[0].left(62));
  // With the same pen the negative is the inverse, pixel for pixel; the two
  // pad bytes of each 152-byte row stay zero in both.
  for (int r = 0; r < 1200; ++r)
    for (int b = 0; b < 152; ++b) {
      const uchar p = uchar(files[0][62 + r * 152 + b]), n = uchar(files[1][62 + r * 152 + b]);
      if (b < 150)
        QCOMPARE(uchar(p ^ n), uchar(0xFF));
      else
        QCOMPARE(p | n, 0);
    }
}

void TestSave::realReaderSeesThePreviewTheSameWayUp() {
  // 576 ppi x 2 in = 1152, the preview's own size: the saved image reduced
  // 8 x 8, black wins, is the thumbnail. The index wheel is not symmetric
  // about either axis, so a flipped file cannot pass.
  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(1, "2", "2.0", "0.5", "576", {"5"});
  w.dialogs.SavePath = Path("index.bmp");
  w->mnuSaveWheelAsClick();
  QVERIFY(QFileInfo::exists(w.dialogs.SavePath));
  // A deep copy keeps the picture as it was right after the save.
  const QImage thumb = w->imgThumb->Picture().copy();

  // Pillow decodes the BMP and hands the pixels over as a greyscale PGM, so the judge is a reader
  // independent of both the program and Qt's own BMP code.
  const QString pgm = Path("index.pgm");
  const QByteArray out =
      RunTool(QStringLiteral("/usr/bin/python3"),
              {QStringLiteral("-c"),
               QStringLiteral("import sys\nfrom PIL import Image\n"
                              "im = Image.open(sys.argv[1])\n"
                              "print(im.format, im.mode, im.size[0], im.size[1])\n"
                              "im.convert('L').save(sys.argv[2])"),
               w.dialogs.SavePath, pgm});
  if (out.isNull()) QSKIP("Debian's python3 with Pillow (python3-pil) is not available");
  QCOMPARE(out.trimmed(), QByteArray("BMP 1 1152 1152"));
  const QImage seen(pgm);
  QCOMPARE(seen.size(), QSize(1152, 1152));

  QStringList diff;
  // 1152 / 8 = 144 thumbnail pixels a side. Thumbnail pixel (143, 0) stands for x 1144 to 1151 and
  // y 0 to 7 of the file, and is black as soon as one of those 64 pixels is.
  for (int ty = 0; ty < 144; ++ty)
    for (int tx = 0; tx < 144; ++tx) {
      bool black = false;
      for (int y = 8 * ty; y < 8 * ty + 8 && !black; ++y)
        for (int x = 8 * tx; x < 8 * tx + 8 && !black; ++x) black = qGray(seen.pixel(x, y)) < 128;
      const bool thumbBlack = qGray(thumb.pixel(tx, ty)) < 128;
      // Only the first ten mismatches are kept, which keeps the message readable; one is enough to
      // fail the test.
      if (black != thumbBlack && diff.size() < 10)
        diff << QStringLiteral("(%1,%2) file %3, preview %4")
                    .arg(tx)
                    .arg(ty)
                    .arg(black ? "black" : "white", thumbBlack ? "black" : "white");
    }
  QVERIFY2(diff.isEmpty(), qPrintable(diff.join("; ")));
}

void TestSave::overwriteQuestion_data() {
  QTest::addColumn<bool>("answer");
  QTest::newRow("No keeps the file") << false;
  QTest::newRow("Yes replaces it") << true;
}

void TestSave::overwriteQuestion() {
  QFETCH(bool, answer);
  const QString path = Path("old wheel.bmp");
  {
    // The inner scope closes the file, and so flushes it, before the window tries to save over it.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the old file");
  }
  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(0, "1", "1.0", "0.5", "100", {"8"});
  w.dialogs.SavePath = path;
  w.dialogs.Answers = {answer};
  w->mnuSaveWheelAsClick();
  // The question names the file without its folder.
  QCOMPARE(w.dialogs.Questions,
           QStringList{"old wheel.bmp already exists.  Do you wish to overwrite it?"});
  if (answer) {
    // 100 ppi x 1.0 in gives a side of 100.
    QCOMPARE(ReadAll(path).left(62), ExpectedHeader(100));
    QVERIFY(!w->WheelCurrent);
  } else {
    QCOMPARE(ReadAll(path), QByteArray("the old file"));
    QVERIFY(w->WheelCurrent);  // stopped before the write: nothing changes
  }
  QVERIFY(!WaitCursorShown());
}

void TestSave::cancelAndInvalidEntriesWriteNothing() {
  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(0, "1", "1.0", "0.5", "100", {"8"});
  w.dialogs.SavePath.clear();  // Cancel
  w->mnuSaveWheelAsClick();
  // The dialog did open once, so the empty folder below is the result of Cancel and not of an
  // earlier refusal.
  QCOMPARE(w.dialogs.SaveDialogs.size(), 1);
  QVERIFY(w->WheelCurrent);
  QVERIFY(QDir(scratch->path()).isEmpty());

  w->edODBox->setText("0.1");  // refused by validation: no dialog opens
  w.dialogs.SavePath = Path("never.bmp");
  w->mnuSaveWheelAsClick();
  // Still the one run from the Cancel case above; the refused entry added none.
  QCOMPARE(w.dialogs.SaveDialogs.size(), 1);
  QVERIFY(!QFileInfo::exists(Path("never.bmp")));
}

void TestSave::emptyImageIsRefused() {
  // 1 ppi x 0.2 in rounds to a 0-pixel side: a message, no dialog, no file.
  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(0, "1", "0.2", "0.15", "1", {"4"});
  w.dialogs.SavePath = Path("empty.bmp");
  w->mnuSaveWheelAsClick();
  QCOMPARE(w.dialogs.Messages.size(), 1);
  QVERIFY2(w.dialogs.Messages.first().contains("empty"), qPrintable(w.dialogs.Messages.first()));
  QVERIFY(w.dialogs.SaveDialogs.isEmpty());
  QVERIFY(w.dialogs.Errors.isEmpty());
  QVERIFY(!QFileInfo::exists(Path("empty.bmp")));
}

void TestSave::failedWriteKeepsTheOldFile_data() {
  QTest::addColumn<QString>("where");
  QTest::newRow("missing folder") << "missing";
  QTest::newRow("full filesystem") << "full";
  QTest::newRow("read-only filesystem") << "readonly";
}

// Makes the write fail in three real ways and checks that each is reported with path and reason,
// and that a file already there survives. The two filesystem cases mount a tmpfs over a scratch
// subfolder, so they need root and are skipped without it.
void TestSave::failedWriteKeepsTheOldFile() {
  QFETCH(QString, where);
  QString folder = Path("fs");
  QVERIFY(QDir().mkpath(folder));
  bool mounted = false;
  if (where != "missing") {
    // A 64 KiB tmpfs: too small for the 182,462-byte file.
    if (geteuid() != 0) QSKIP("mounting a small tmpfs needs root");
    if (mount("tmpfs", folder.toLocal8Bit().constData(), "tmpfs", 0, "size=64k") != 0)
      QSKIP("cannot mount a tmpfs here");
    mounted = true;
  }
  // A failing QVERIFY or QCOMPARE returns from the function at once, so the unmount has to hang on
  // a guard; a tmpfs left mounted would also keep the scratch folder from being removed. The
  // window is declared later and is therefore destroyed before the unmount.
  const auto unmount = qScopeGuard([&] {
    if (mounted) umount(folder.toLocal8Bit().constData());
  });
  QString path = QDir(folder).filePath("wheel.bmp");
  if (where == "missing") path = QDir(folder).filePath("no such folder/wheel.bmp");
  // The old file has to be written while the filesystem still accepts writes, so this comes before
  // the read-only remount. Its few bytes fit easily in the 64 KiB.
  if (where != "missing") {
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the old file");
  }
  // MS_REMOUNT changes the existing mount, so the old file stays in it. A second plain mount would
  // hide it under an empty filesystem.
  if (where == "readonly")
    QVERIFY(mount("tmpfs", folder.toLocal8Bit().constData(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                  "size=64k") == 0);

  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(0, "1", "2.0", "0.5", "600", {"36"});
  w.dialogs.SavePath = path;
  w->mnuSaveWheelAsClick();
  QCOMPARE(w.dialogs.Errors.size(), 1);
  const QString error = w.dialogs.Errors.first();
  QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
  // The system's English texts for ENOENT, ENOSPC and EROFS; the error box has to pass the actual
  // cause on to the user.
  const QString reason = where == "missing" ? "No such file or directory"
                         : where == "full"  ? "No space left on device"
                                            : "Read-only file system";
  QVERIFY2(error.contains(reason), qPrintable(error));
  QVERIFY(w->WheelCurrent);                       // not cleared by a failed write
  QCOMPARE(w.dialogs.CursorAtBox.last(), false);  // the hourglass is gone before the box
  QVERIFY(!WaitCursorShown());
  if (where != "missing") {
    // On the full filesystem this rules out a save that truncates the target first and then runs
    // out of space.
    QCOMPARE(ReadAll(path), QByteArray("the old file"));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"wheel.bmp"});  // no leftovers
  }
}

void TestSave::savingTwiceDrawsTwice() {
  TWindowFixture w(TWindowFixture::Shown);
  w.Enter(2, "2", "1.0", "0.5", "200", {"6"});
  w.dialogs.SavePath = Path("twice.bmp");
  // Taken after the entries are made, so only drawing done by the saves is counted.
  const int before = w->GenerationCount;
  w->mnuSaveWheelAsClick();
  QCOMPARE(w->GenerationCount, before + 1);
  const QByteArray first = ReadAll(w.dialogs.SavePath);
  w->WheelBmp->Fill(tarvex::Color::Black);  // a stale image must not reach the file
  w->mnuSaveWheelAsClick();
  QCOMPARE(w->GenerationCount, before + 2);
  QCOMPARE(ReadAll(w.dialogs.SavePath), first);
  // Both saves went through the one dialog of the window.
  QCOMPARE(w.dialogs.SaveDialogs.size(), 2);
  QCOMPARE(w.dialogs.SaveDialogs[0], w->dlgBmpSave);
  QCOMPARE(w.dialogs.SaveDialogs[1], w->dlgBmpSave);
  QCOMPARE(w->dlgBmpSave->nameFilters(), QStringList{"Bitmap Files (*.bmp)"});
  QCOMPARE(w->dlgBmpSave->defaultSuffix(), QStringLiteral("bmp"));
  // The window asks its own overwrite question; without this option the file dialog would ask as
  // well.
  QVERIFY(w->dlgBmpSave->testOption(QFileDialog::DontConfirmOverwrite));
}

void TestSave::saveDialogKeepsTheLastPath() {
  // The program's own dialog runner on a real file dialog: a name typed
  // without extension gets ".bmp", and the next run starts from it.
  QFileDialog dialog;
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // The file name field is looked up as a child widget below, and only Qt's own dialog has one.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setNameFilter("Bitmap Files (*.bmp)");
  dialog.setDefaultSuffix("bmp");
  dialog.setDirectory(scratch->path());
  TQtDialogs dialogs;
  QStringList shownAtOpen;
  auto answer = [&](bool accept) {
    // The zero timer is set before the dialog runs and fires inside its modal event loop. The flag
    // is captured by value because the parameter is gone by then; the other captures live in the
    // test function.
    QTimer::singleShot(0, &dialog, [&, accept] {
      auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
      shownAtOpen << (name ? name->text() : QString()) << dialog.directory().absolutePath();
      if (accept && name) {
        name->setText("typed");
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(&dialog, "accept");
      } else {
        dialog.reject();
      }
    });
  };
  answer(true);
  QCOMPARE(dialogs.RunSaveDialog(dialog), QDir(scratch->path()).filePath("typed.bmp"));
  answer(false);
  QCOMPARE(dialogs.RunSaveDialog(dialog), QString());
  // Each opening adds two entries, the name and the folder, so mid(2) is what the second run
  // showed.
  QCOMPARE(shownAtOpen.mid(2), (QStringList{"typed.bmp", QDir(scratch->path()).absolutePath()}));
}

void TestSave::questionIsAConfirmationBox_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<bool>("answer");
  QTest::newRow("Enter takes the default, Yes") << int(Qt::Key_Return) << true;
  QTest::newRow("Escape answers No") << int(Qt::Key_Escape) << false;
}

void TestSave::questionIsAConfirmationBox() {
  // The program's own box behind the question, as the user meets it.
  QFETCH(int, key);
  QFETCH(bool, answer);
  QWidget owner;
  owner.show();
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QAbstractButton *defaultButton = nullptr, *yes = nullptr;
  // Fires once Confirm has the box open in its modal loop. Everything is read before the key is
  // sent, because the key closes the box.
  QTimer::singleShot(0, &owner, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    buttons = box->standardButtons();
    defaultButton = box->defaultButton();
    yes = box->button(QMessageBox::Yes);
    QTest::keyClick(box, Qt::Key(key));
  });
  TQtDialogs dialogs;
  const QString question = "wheel.bmp already exists.  Do you wish to overwrite it?";
  QCOMPARE(dialogs.Confirm(&owner, question), answer);
  QCOMPARE(title, QStringLiteral("Confirm"));
  QCOMPARE(text, question);
  QCOMPARE(icon, QMessageBox::Question);
  QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);
  // The box has been closed by now; the two pointers are only compared, not dereferenced.
  QVERIFY(yes && defaultButton == yes);
}

// The class is declared with Q_OBJECT in a .cpp file, so its generated moc code has to be included
// at the end; without it the test would not link.
TARVEX_TEST_MAIN(TestSave)
#include "tst_save.moc"
