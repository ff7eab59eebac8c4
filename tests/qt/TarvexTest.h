// Shared pieces of the window's Qt Test suites: dialogs that the test answers
// and that record what the window asked, a window on a scratch settings
// folder, and a main() that runs offscreen at 96 dpi.
#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPrinter>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "forms/Dialogs.h"
#include "forms/TRadioGroup.h"
#include "forms/frmMain.h"

inline bool WaitCursorShown() { return QGuiApplication::overrideCursor() != nullptr; }

// Answers the window's boxes and dialogs as the test says, and notes every
// call and whether the hourglass was up at that moment.
class TTestDialogs final : public TDialogs {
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
    if (!SaveFilter.isEmpty()) dialog.selectNameFilter(SaveFilter);
    CursorAtBox << WaitCursorShown();
    return SavePath;
  }
  QString RunOpenDialog(QFileDialog& dialog) override {
    OpenDialogs << &dialog;
    CursorAtBox << WaitCursorShown();
    return OpenPath;
  }
  bool RunPrinterSetup(QWidget*, QPrinter& printer, tarvex::PrintOptions& options) override {
    ++PrinterSetups;
    CursorAtBox << WaitCursorShown();
    if (!PrinterSetup || !PrinterSetup(printer)) return false;
    if (PrintOptions) options = *PrintOptions;
    return true;
  }
  void RunPrintPreview(QWidget*, QPrinter& printer, tarvex::PrintOptions& options,
                       const PaintPage& paint) override {
    ++Previews;
    CursorAtBox << WaitCursorShown();
    if (PrintOptions) options = *PrintOptions;
    if (Preview) Preview(printer, options, paint);
  }
  void RunDialog(QDialog& dialog) override {
    DialogsRun << dialog.objectName();
    CursorAtBox << WaitCursorShown();
    if (InDialog) InDialog(dialog);
  }

  // Answers.
  QString SavePath;                             // empty: Cancel
  QString OpenPath;                             // empty: Cancel
  QString SaveFilter;                           // the filter picked; empty: the dialog's own
  QList<bool> Answers;                          // Yes/No in turn; Yes when empty
  std::function<bool(QPrinter&)> PrinterSetup;  // null: Cancel
  std::optional<tarvex::PrintOptions> PrintOptions;  // chosen on the options tab; unset: kept
  // What the print preview does with the page: null shows nothing.
  std::function<void(QPrinter&, const tarvex::PrintOptions&, const PaintPage&)> Preview;
  // What a dialog of the window's own does while it runs: null closes it.
  std::function<void(QDialog&)> InDialog;
  // What was asked.
  QStringList Messages, Errors, Questions;
  QList<QFileDialog*> SaveDialogs, OpenDialogs;
  QStringList DialogsRun;  // their object names
  int PrinterSetups = 0;
  int Previews = 0;
  QList<bool> CursorAtBox;
};

inline QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A window on its own settings folder, with test dialogs. It opens on Open(),
// so that a test can prepare the folder first, or at once and shown.
struct TWindowFixture {
  enum TStart { Later, Shown };
  explicit TWindowFixture(TStart start = Later) {
    if (start == Shown) Open().show();
  }

  TMain& Open() {
    window = std::make_unique<TMain>(&dialogs, folder.path());
    return *window;
  }
  TMain& Restart() {
    window.reset();
    return Open();
  }
  TMain* operator->() const { return window.get(); }

  QString SettingsPath() const { return folder.filePath(QStringLiteral("Tarvex.dat")); }
  QByteArray SettingsBytes() const { return ReadAll(SettingsPath()); }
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

  // The entries as the user leaves them: type first (it arranges the rows),
  // then the count, the numbers, the rows and their No Code marks.
  void Enter(int type, const QString& tracks, const QString& od, const QString& id,
             const QString& ppi, const QStringList& rows = {}, const QList<int>& noCode = {}) {
    window->rgpWheelType->SetItemIndex(type);
    window->edNumTracksBox->setText(tracks);
    window->edODBox->setText(od);
    window->edIDBox->setText(id);
    window->edPixInBox->setText(ppi);
    for (int i = 0; i < rows.size() && i < tarvex::kMaxTracks; ++i)
      window->edTrack[i + 1]->setText(rows[i]);
    for (int i : noCode) window->cbxNoCode[i]->setChecked(true);
  }

  QTemporaryDir folder;
  TTestDialogs dialogs;
  std::unique_ptr<TMain> window;
};

inline bool IsRed(const QLineEdit* box) {
  return box->palette().color(QPalette::Base) == QColor(255, 0, 0);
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

// Answers the next modal window of type W from inside its own event loop:
// call it just before the call that opens the window and returns only when
// it is closed. Every 10 ms the active modal widget is looked at; the first
// W for which `ready` holds (any W when it is null) goes to `answer`, which
// closes it. After `timeoutMs` without one nothing is answered, and the
// test's own checks then fail.
template <class W>
void AnswerModal(std::function<void(W*)> answer, std::function<bool(W*)> ready = nullptr,
                 int timeoutMs = 10000) {
  auto* poll = new QTimer;
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(poll, &QTimer::timeout, [=] {
    auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
    const bool found = w && (!ready || ready(w));
    if (!found && clock->elapsed() < timeoutMs) return;
    poll->stop();
    poll->deleteLater();
    if (found) answer(w);
  });
  poll->start(10);
}

// Offscreen unless a platform is chosen; 96 dpi so that sizes agree
// everywhere; `locale` as the default locale when given, the machine's
// otherwise.
template <class TestClass>
int RunTarvexTest(int argc, char** argv, const std::optional<QLocale>& locale = std::nullopt) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication::setAttribute(Qt::AA_Use96Dpi);
  QApplication app(argc, argv);
  if (locale) QLocale::setDefault(*locale);
  TestClass test;
  return QTest::qExec(&test, argc, argv);
}

// TARVEX_TEST_MAIN(TestClass) or TARVEX_TEST_MAIN(TestClass, locale).
#define TARVEX_TEST_MAIN(TestClass, ...) \
  int main(int argc, char** argv) { return RunTarvexTest<TestClass>(argc, argv __VA_OPT__(, ) __VA_ARGS__); }
