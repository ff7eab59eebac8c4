#include "forms/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>

namespace {

// Errors and messages carry the program's title, as the platform's own error
// box would.
const QString kProgramTitle = QStringLiteral("Tarvex Generator");

// Questions stand in the middle of the screen, not over the window.
void CentreOnScreen(QMessageBox& box, QWidget* parent) {
  QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  box.adjustSize();
  box.move(screen->availableGeometry().center() - box.rect().center());
}

}  // namespace

void TQtDialogs::ShowMessage(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, kProgramTitle, text,
                  QMessageBox::Ok, parent);
  box.exec();
}

void TQtDialogs::ShowError(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Critical, kProgramTitle, text,
                  QMessageBox::Ok, parent);
  box.exec();
}

bool TQtDialogs::Confirm(QWidget* parent, const QString& question) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), question,
                  QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::No);
  CentreOnScreen(box, parent);
  return box.exec() == QMessageBox::Yes;
}

QString TQtDialogs::RunSaveDialog(QFileDialog& dialog) {
  // The dialog object lives as long as the window: each run starts with the
  // path chosen last, default suffix included.
  const QString last = dialog.property(kLastPathProperty).toString();
  if (!last.isEmpty()) dialog.selectFile(last);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString chosen = dialog.selectedFiles().constFirst();
  dialog.setProperty(kLastPathProperty, chosen);
  return chosen;
}

QString TQtDialogs::RunOpenDialog(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

bool TQtDialogs::RunPrinterSetup(QWidget* parent, QPrinter& printer) {
  QPrintDialog dialog(&printer, parent);
  return dialog.exec() == QDialog::Accepted;
}
