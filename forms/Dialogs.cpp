#include "forms/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QGridLayout>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>

#include "forms/PrintOptionsTab.h"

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

// A message box is as wide as its text needs; a short text under a long
// title leaves the title cut short in the title bar ("Tarvex ...nerator").
// A spacer across the box's grid keeps it wide enough for the whole title.
void FitTitle(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  grid->addItem(new QSpacerItem(TQtDialogs::WidthForTitle(box.windowTitle()), 0,
                                QSizePolicy::Minimum, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
}

// The box's label wraps at word boundaries only, so a long path or file name
// (up to 255 bytes) would run past the box's edge and be cut off together
// with whatever follows it on the line. Words longer than a short run get
// break opportunities (zero-width spaces) after each folder separator and
// every few characters, so that they fill the lines of the box; nothing
// visible is added.
QString Breakable(const QString& text) {
  constexpr qsizetype kLongWord = 24, kPiece = 6;
  const QChar kBreak(0x200B);
  QString out;
  out.reserve(text.size() + text.size() / 8);
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype end = start;
    while (end < text.size() && !text[end].isSpace()) ++end;
    if (end - start <= kLongWord) {
      out += QStringView(text).mid(start, end - start);
    } else {
      qsizetype run = 0;
      for (qsizetype i = start; i < end; ++i) {
        out += text[i];
        ++run;
        const bool inside = i + 1 < end && !text[i].isHighSurrogate() && !text[i + 1].isMark();
        if (inside && (text[i] == QLatin1Char('/') || text[i] == QLatin1Char('\\') || run >= kPiece)) {
          out += kBreak;
          run = 0;
        }
      }
    }
    while (end < text.size() && text[end].isSpace()) out += text[end++];
    start = end;
  }
  return out;
}

}  // namespace

int TQtDialogs::WidthForTitle(const QString& title) {
  const QFont font = QApplication::font("QMdiSubWindowTitleBar");
  const QFontMetrics fm(font);
  // The window manager draws the title in a font of about this size, with
  // the window icon on the left and up to three buttons on the right, each
  // about a title bar's height wide.
  const int bar = std::max(fm.height() + 8, 24);
  return fm.horizontalAdvance(title) * 6 / 5 + 4 * bar + 16;
}

void TQtDialogs::ShowMessage(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, kProgramTitle, Breakable(text),
                  QMessageBox::Ok, parent);
  FitTitle(box);
  box.exec();
}

void TQtDialogs::ShowError(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Critical, kProgramTitle, Breakable(text),
                  QMessageBox::Ok, parent);
  FitTitle(box);
  box.exec();
}

bool TQtDialogs::Confirm(QWidget* parent, const QString& question) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), Breakable(question),
                  QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::No);
  FitTitle(box);
  CentreOnScreen(box, parent);
  return box.exec() == QMessageBox::Yes;
}

void TDialogs::RunDialog(QDialog& dialog) { dialog.exec(); }

QString TQtDialogs::RunSaveDialog(QFileDialog& dialog) {
  // The dialog object lives as long as the window: each run starts with the
  // path chosen last, default suffix included.
  // The folder and the name apart: a platform's own dialog may take a
  // whole path as a name only.
  const QString last = dialog.property(kLastPathProperty).toString();
  if (!last.isEmpty()) {
    const QFileInfo file(last);
    dialog.setDirectory(file.absolutePath());
    dialog.selectFile(file.fileName());
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString chosen = dialog.selectedFiles().constFirst();
  dialog.setProperty(kLastPathProperty, chosen);
  return chosen;
}

QString TQtDialogs::RunOpenDialog(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

bool TQtDialogs::RunPrinterSetup(QWidget* parent, QPrinter& printer,
                                 tarvex::PrintOptions& options) {
  QPrintDialog dialog(&printer, parent);
  auto* tab = new TPrintOptionsTab(options, &dialog);
  dialog.setOptionTabs({tab});
  if (dialog.exec() != QDialog::Accepted) return false;
  options = tab->Options();
  return true;
}

void TQtDialogs::RunPrintPreview(QWidget* parent, QPrinter& printer,
                                 tarvex::PrintOptions& options, const PaintPage& paint) {
  QPrintPreviewDialog dialog(&printer, parent);
  auto* tab = new TPrintOptionsTab(options, &dialog);
  // The preview dialog stacks its tool bar over the page: the options go
  // under them.
  if (auto* box = qobject_cast<QBoxLayout*>(dialog.layout())) box->addWidget(tab);
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, tab,
                   [&](QPrinter* target) { tab->SetMarksLeftOut(paint(*target, tab->Options())); });
  QObject::connect(tab, &TPrintOptionsTab::OptionsChanged, &dialog, [&] {
    options = tab->Options();
    if (auto* page = dialog.findChild<QPrintPreviewWidget*>()) page->updatePreview();
  });
  dialog.exec();
  options = tab->Options();
}
