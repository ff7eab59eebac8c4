// Every modal box and dialog the main window opens goes through this
// interface, so that tests can answer them without a real modal loop.
#pragma once

#include <QString>

class QWidget;
class QFileDialog;
class QPrinter;

// The property of a file dialog that holds the path chosen last; the save
// dialog starts there.
inline constexpr const char* kLastPathProperty = "tarvexLastPath";

class TDialogs {
 public:
  virtual ~TDialogs() = default;

  // The simple message box: the text and one OK button.
  virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
  // An error raised while a command ran (a file that cannot be written, a
  // settings file that cannot be read): the text with the program's title.
  virtual void ShowError(QWidget* parent, const QString& text) = 0;
  // The confirmation box: caption "Confirm", question icon, Yes and No, Yes
  // the default, Escape answering No. True for Yes.
  virtual bool Confirm(QWidget* parent, const QString& question) = 0;
  // Runs the save dialog; the chosen path, or an empty string for Cancel.
  virtual QString RunSaveDialog(QFileDialog& dialog) = 0;
  // Runs the open dialog; the chosen file, or an empty string for Cancel.
  virtual QString RunOpenDialog(QFileDialog& dialog) = 0;
  // Runs the printer setup on the printer; false for Cancel.
  virtual bool RunPrinterSetup(QWidget* parent, QPrinter& printer) = 0;
};

// The program's own implementation with QMessageBox, QFileDialog and
// QPrintDialog.
class TQtDialogs final : public TDialogs {
 public:
  void ShowMessage(QWidget* parent, const QString& text) override;
  void ShowError(QWidget* parent, const QString& text) override;
  bool Confirm(QWidget* parent, const QString& question) override;
  QString RunSaveDialog(QFileDialog& dialog) override;
  QString RunOpenDialog(QFileDialog& dialog) override;
  bool RunPrinterSetup(QWidget* parent, QPrinter& printer) override;
};
