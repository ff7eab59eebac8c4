// Every modal box and dialog the main window opens goes through this
// interface, so that tests can answer them without a real modal loop.
#pragma once

#include <QString>
#include <functional>

#include "render/PrintGeometry.h"

class QDialog;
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
  // Runs the open dialog; the chosen file, or an empty string for Cancel
  // (all a set of boxes that opens nothing answers).
  virtual QString RunOpenDialog(QFileDialog&) { return {}; }
  // Runs the printer setup on the printer, the wheel's print options on a
  // tab of their own; false for Cancel, which leaves the options as they were.
  virtual bool RunPrinterSetup(QWidget* parent, QPrinter& printer,
                               tarvex::PrintOptions& options) = 0;
  // Paints the page onto a printer with the options given; true when the
  // scale marks were asked for and had no room.
  using PaintPage = std::function<bool(QPrinter& printer, const tarvex::PrintOptions& options)>;
  // Shows the page as it will print on the printer, with the print options
  // beside it; options changed there stay for the next print.
  virtual void RunPrintPreview(QWidget* parent, QPrinter& printer,
                               tarvex::PrintOptions& options, const PaintPage& paint) = 0;
  // Runs a dialog of the window's own (the wheel report) until it closes.
  virtual void RunDialog(QDialog& dialog);
};

// The program's own implementation with QMessageBox, QFileDialog,
// QPrintDialog and QPrintPreviewDialog.
class TQtDialogs final : public TDialogs {
 public:
  void ShowMessage(QWidget* parent, const QString& text) override;
  void ShowError(QWidget* parent, const QString& text) override;
  bool Confirm(QWidget* parent, const QString& question) override;
  QString RunSaveDialog(QFileDialog& dialog) override;
  QString RunOpenDialog(QFileDialog& dialog) override;
  bool RunPrinterSetup(QWidget* parent, QPrinter& printer,
                       tarvex::PrintOptions& options) override;
  void RunPrintPreview(QWidget* parent, QPrinter& printer, tarvex::PrintOptions& options,
                       const PaintPage& paint) override;

  // The least width of a box whose window title is `title`: the title in
  // the title bar's font with room for the window's icon and buttons.
  static int WidthForTitle(const QString& title);
};
