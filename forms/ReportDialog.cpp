/*
 * Shows a wheel report as read-only text and saves it in one of four formats. The constructor
 * takes over the report, fills the view and sizes the dialog to it; SaveAs formats report_ anew
 * for the chosen format instead of writing the shown text. The file dialog, the overwrite question
 * and errors run through TDialogs, so both pointers handed in must stay valid while SaveAs can be
 * called. A separate label shows a warning on one line and signals left clicks.
 */
#include "forms/ReportDialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QGuiApplication>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "forms/Dialogs.h"
#include "forms/Fonts.h"
#include "io/FileWriter.h"

namespace {

// One index serves this array, SaveFilters and SaveSuffix, so the three must keep the same order:
// 2 is Json here, "JSON (*.json)" there and "json" as the suffix.
constexpr tarvex::ReportFormat kSaveOrder[] = {tarvex::ReportFormat::Text, tarvex::ReportFormat::Csv,
                                               tarvex::ReportFormat::Json,
                                               tarvex::ReportFormat::CHeader};

}  // namespace

// SaveAs finds the file dialog's selected filter in this list by its exact text; a filter worded
// differently counts as the first entry, Text.
QStringList TReportDialog::SaveFilters() {
  return {QStringLiteral("Text (*.txt)"), QStringLiteral("CSV (*.csv)"),
          QStringLiteral("JSON (*.json)"), QStringLiteral("C header (*.h)")};
}

QString TReportDialog::SaveSuffix(int filter) {
  static const char* const kSuffixes[] = {"txt", "csv", "json", "h"};
  return QString::fromLatin1(kSuffixes[filter >= 0 && filter < 4 ? filter : 0]);
}

TReportDialog::TReportDialog(tarvex::WheelReport report, TDialogs* dialogs,
                             QFileDialog* saveDialog, QWidget* parent)
    : QDialog(parent), report_(std::move(report)), dialogs_(dialogs), saveDialog_(saveDialog) {
  setObjectName(QStringLiteral("dlgWheelReport"));
  setWindowTitle(QStringLiteral("Wheel Report"));
  auto* layout = new QVBoxLayout(this);
  Text = new QPlainTextEdit(this);
  Text->setObjectName(QStringLiteral("memReport"));
  Text->setReadOnly(true);
  Text->setLineWrapMode(QPlainTextEdit::NoWrap);
  Text->setFont(CourierFont(12));
  // Reads report_, not the parameter, which was moved from in the initializer list.
  Text->setPlainText(QString::fromStdString(tarvex::ReportText(report_)));
  layout->addWidget(Text);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnSaveAs = new QPushButton(QStringLiteral("Save As..."), this);
  btnSaveAs->setObjectName(QStringLiteral("btnSaveAs"));
  btnClose = new QPushButton(QStringLiteral("Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnClose->setDefault(true);
  buttons->addWidget(btnSaveAs);
  buttons->addWidget(btnClose);
  layout->addLayout(buttons);
  // The result can be dropped: SaveAs has already shown a write error, and the report stays open
  // either way.
  connect(btnSaveAs, &QPushButton::clicked, this, [this] { (void)SaveAs(); });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
  // Comes last because it measures the text, its font and the layout's margins, all set above.
  SizeToText();
}

// As wide as the report's widest line and 40 lines high, within the screen
// the dialog opens on: no line scrolls sideways unless the screen is too
// small for it.
void TReportDialog::SizeToText() {
  const QFontMetrics m(Text->font());
  int widest = 0;
  for (const QString& line : Text->toPlainText().split(QLatin1Char('\n')))
    widest = std::max(widest, m.horizontalAdvance(line));
  const QMargins outer = layout()->contentsMargins();
  // Width taken by everything but the text. The vertical scroll bar is counted even when it is not
  // showing, so that its appearance does not force sideways scrolling.
  const int chrome = 2 * Text->frameWidth() +
                     2 * static_cast<int>(std::ceil(Text->document()->documentMargin())) +
                     Text->verticalScrollBar()->sizeHint().width() + outer.left() + outer.right() +
                     m.horizontalAdvance(QLatin1Char('0'));  // the cursor's room past the end
  QSize size(widest + chrome, m.height() * 40);
  const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  // An available area of 1920 x 1040 limits the dialog to 1880 x 960.
  if (screen) size = size.boundedTo(screen->availableGeometry().size() - QSize(40, 80));
  resize(size);
}

// True only once the file is written; a cancelled dialog, a refused overwrite and a failed write
// all give false.
bool TReportDialog::SaveAs() {
  if (!dialogs_ || !saveDialog_) return false;
  QString path = dialogs_->RunSaveDialog(*saveDialog_);
  if (path.isEmpty()) return false;
  tarvex::ReportFormat format;
  // A path that yields no format, or a bare "-", takes the selected filter's format and suffix:
  // "-" with CSV selected (index 1) becomes "-.csv".
  if (!tarvex::ReportFormatForPath(QFile::encodeName(path).toStdString(), format) || path == "-") {
    int filter = static_cast<int>(SaveFilters().indexOf(saveDialog_->selectedNameFilter()));
    if (filter < 0) filter = 0;
    format = kSaveOrder[filter];
    path += QLatin1Char('.') + SaveSuffix(filter);
  }
  // Checked here, after the suffix is added, because the file dialog saw only the name without it.
  // A folder of that name skips the question and goes on to the write.
  const QFileInfo target(path);
  if (target.exists() && !target.isDir() &&
      !dialogs_->Confirm(this, target.fileName() +
                                   QStringLiteral(" already exists.  Do you wish to overwrite it?")))
    return false;
  std::string reason;
  if (!tarvex::WriteOutputFile(QFile::encodeName(path).toStdString(),
                               tarvex::FormatReport(report_, format), &reason)) {
    // The two-argument arg() fills both places in one pass, so a "%2" inside the path is left as
    // it is.
    dialogs_->ShowError(this, QStringLiteral("Cannot save \"%1\".\n%2")
                                  .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(reason.c_str())));
    return false;
  }
  return true;
}

// The tool tip keeps the whole text, since the label may show a shortened one. The cut uses the
// width at the time of the call, so the label should have its size by then.
void TReportWarningLabel::ShowWarning(const QString& text) {
  setToolTip(text);
  if (text.isEmpty()) {
    clear();
    hide();
    return;
  }
  setText(fontMetrics().elidedText(text, Qt::ElideRight, width()));
  show();
}

// The signal goes out on the press, before the base class handles the event, so a directly
// connected slot must not delete the label.
void TReportWarningLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit clicked();
  QLabel::mousePressEvent(event);
}
