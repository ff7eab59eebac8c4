// Shared pieces of the window's Qt Test suites: a main() that runs offscreen
// at 96 dpi in a fixed locale, dialogs that record instead of blocking, and a
// window on a scratch settings folder.
#pragma once

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "forms/Dialogs.h"
#include "forms/frmMain.h"

// Records every box the window opens; questions are answered with `answer`.
class TRecordingDialogs final : public TDialogs {
 public:
  QStringList messages, errors, questions;
  bool answer = true;

  void ShowMessage(QWidget*, const QString& text) override { messages << text; }
  void ShowError(QWidget*, const QString& text) override { errors << text; }
  bool Confirm(QWidget*, const QString& question) override {
    questions << question;
    return answer;
  }
  QString RunSaveDialog(QFileDialog&) override { return {}; }
  bool RunPrinterSetup(QWidget*, QPrinter&) override { return false; }
};

// A window on its own settings folder, with recording dialogs.
struct TWindowFixture {
  QTemporaryDir folder;
  TRecordingDialogs dialogs;
  std::unique_ptr<TMain> window;

  TMain& Open() {
    window = std::make_unique<TMain>(&dialogs, folder.path());
    return *window;
  }
  TMain& Restart() {
    window.reset();
    return Open();
  }
  QString SettingsPath() const { return folder.filePath(QStringLiteral("Tarvex.dat")); }
  QByteArray SettingsBytes() const {
    QFile f(SettingsPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void WriteSettings(const QByteArray& bytes) const {
    QFile f(SettingsPath());
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
  }
  // Shows the window and gives it the keyboard, as a user's click would.
  bool ShowActive() {
    window->show();
    QApplication::setActiveWindow(window.get());
    window->activateWindow();
    return QTest::qWaitForWindowActive(window.get());
  }
};

#define TARVEX_TEST_MAIN(TestClass)                                                    \
  int main(int argc, char** argv) {                                                    \
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                \
      qputenv("QT_QPA_PLATFORM", "offscreen");                                         \
    QApplication::setAttribute(Qt::AA_Use96Dpi);                                       \
    QApplication app(argc, argv);                                                      \
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));             \
    TestClass test;                                                                    \
    return QTest::qExec(&test, argc, argv);                                            \
  }
