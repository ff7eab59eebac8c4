// A main window for tests: answers its boxes through a recording dialog
// interface and keeps its settings file in a scratch folder.
#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "forms/Dialogs.h"
#include "forms/TRadioGroup.h"
#include "forms/TThumbImage.h"
#include "forms/frmMain.h"

class RecordingDialogs final : public TDialogs {
 public:
  void ShowMessage(QWidget*, const QString& text) override { Messages << text; }
  void ShowError(QWidget*, const QString& text) override { Errors << text; }
  bool Confirm(QWidget*, const QString& question) override {
    Questions << question;
    return true;
  }
  QString RunSaveDialog(QFileDialog&) override { return {}; }
  bool RunPrinterSetup(QWidget*, QPrinter&) override { return false; }

  QStringList Messages, Errors, Questions;
};

struct TestWindow {
  TestWindow() : main(std::make_unique<TMain>(&dialogs, dir.path())) {
    main->show();
  }
  ~TestWindow() {
    main->close();
    main.reset();
  }
  TMain* operator->() const { return main.get(); }

  // Sets the entries the way the user would end up with them: type first
  // (it arranges the rows), then the count, the numbers and the rows.
  void Enter(int type, const QString& tracks, const QString& od, const QString& id,
             const QString& ppi, const QStringList& rows = {}, const QList<int>& noCode = {}) {
    main->rgpWheelType->SetItemIndex(type);
    main->edNumTracksBox->setText(tracks);
    main->edODBox->setText(od);
    main->edIDBox->setText(id);
    main->edPixInBox->setText(ppi);
    for (int i = 0; i < rows.size() && i < tarvex::kMaxTracks; ++i)
      main->edTrack[i + 1]->setText(rows[i]);
    for (int i : noCode) main->cbxNoCode[i]->setChecked(true);
  }

  QTemporaryDir dir;
  RecordingDialogs dialogs;
  std::unique_ptr<TMain> main;
};

inline bool IsRed(const QLineEdit* box) {
  return box->palette().color(QPalette::Base) == QColor(255, 0, 0);
}

// Offscreen unless a platform is chosen; 96 dpi so that sizes agree
// everywhere; the C locale, so that diameters are written with a point
// whatever the machine's locale (a test that wants another sets it).
#define TARVEX_QT_TEST_MAIN(TestClass)                                              \
  int main(int argc, char** argv) {                                                 \
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                             \
      qputenv("QT_QPA_PLATFORM", "offscreen");                                      \
    QApplication::setAttribute(Qt::AA_Use96Dpi);                                    \
    QApplication app(argc, argv);                                                   \
    QLocale::setDefault(QLocale::c());                                              \
    TestClass test;                                                                 \
    return QTest::qExec(&test, argc, argv);                                         \
  }
