// A main window for the output tests: its boxes and dialogs are answered by
// the test (save path, Yes/No answers, printer setup), and every call notes
// whether the hourglass was up at that moment.
#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "forms/Dialogs.h"
#include "forms/TRadioGroup.h"
#include "forms/frmMain.h"

inline bool WaitCursorShown() { return QGuiApplication::overrideCursor() != nullptr; }

class ScriptedDialogs final : public TDialogs {
 public:
  void ShowMessage(QWidget*, const QString& text) override {
    Messages << text;
    CursorAtBox << WaitCursorShown();
  }
  void ShowError(QWidget*, const QString& text) override {
    Errors << text;
    CursorAtBox << WaitCursorShown();
  }
  bool Confirm(QWidget*, const QString& question) override {
    Questions << question;
    CursorAtBox << WaitCursorShown();
    return Answers.isEmpty() ? true : Answers.takeFirst();
  }
  QString RunSaveDialog(QFileDialog& dialog) override {
    SaveDialogs << &dialog;
    CursorAtBox << WaitCursorShown();
    return SavePath;
  }
  bool RunPrinterSetup(QWidget*, QPrinter& printer) override {
    ++PrinterSetups;
    CursorAtBox << WaitCursorShown();
    return PrinterSetup ? PrinterSetup(printer) : false;
  }

  // Answers.
  QString SavePath;                             // empty: Cancel
  QList<bool> Answers;                          // Yes/No in turn; Yes when empty
  std::function<bool(QPrinter&)> PrinterSetup;  // null: Cancel
  // What was asked.
  QStringList Messages, Errors, Questions;
  QList<QFileDialog*> SaveDialogs;
  int PrinterSetups = 0;
  QList<bool> CursorAtBox;
};

struct OutputWindow {
  OutputWindow() : main(std::make_unique<TMain>(&dialogs, settings.path())) {
    main->show();
    dialogs = ScriptedDialogs();  // only what the command under test asks
  }
  ~OutputWindow() {
    main->close();
    main.reset();
  }
  TMain* operator->() const { return main.get(); }

  // The entries as the user leaves them: type first (it arranges the rows),
  // then the count, the numbers, the rows and their No Code marks.
  void Enter(int type, const QString& tracks, const QString& od, const QString& id,
             const QString& ppi, const QStringList& rows = {}, bool negative = false) {
    main->rgpWheelType->SetItemIndex(type);
    main->edNumTracksBox->setText(tracks);
    main->edODBox->setText(od);
    main->edIDBox->setText(id);
    main->edPixInBox->setText(ppi);
    for (int i = 0; i < rows.size() && i < tarvex::kMaxTracks; ++i)
      main->edTrack[i + 1]->setText(rows[i]);
    main->cbxNegImage->setChecked(negative);
  }

  QTemporaryDir settings;
  ScriptedDialogs dialogs;
  std::unique_ptr<TMain> main;
};

inline QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a helper program; its standard output, or a null array when it could
// not run or failed.
inline QByteArray RunTool(const QString& program, const QStringList& args, int timeoutMs = 60000) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit ||
      p.exitCode() != 0) {
    qWarning("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
    return {};
  }
  QByteArray out = p.readAllStandardOutput();
  if (out.isNull()) out = QByteArray("");
  return out;
}

// Offscreen unless a platform is chosen; 96 dpi so that sizes agree everywhere.
#define TARVEX_OUTPUT_TEST_MAIN(TestClass)                                                       \
  int main(int argc, char** argv) {                                                              \
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen"); \
    QApplication::setAttribute(Qt::AA_Use96Dpi);                                                 \
    QApplication app(argc, argv);                                                                \
    TestClass test;                                                                              \
    return QTest::qExec(&test, argc, argv);                                                      \
  }
