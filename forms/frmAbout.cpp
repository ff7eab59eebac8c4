#include "forms/frmAbout.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "forms/Dialogs.h"
#include "forms/Fonts.h"

// The build gives the version line both values (cmake/TarvexQt.cmake,
// cmake/TarvexHelp.cmake); a build without them names no made-up version.
#if !defined(TARVEX_VERSION) || !defined(TARVEX_BUILD_DATE)
#error "TARVEX_VERSION and TARVEX_BUILD_DATE come from the build"
#endif

namespace {

// Pixel geometry of the dialog's client area (96 dpi design).
constexpr int kClientWidth = 341;
constexpr int kClientHeight = 310;
constexpr int kInfoTops[6] = {126, 141, 156, 182, 197, 212};

// Two groups of three lines: using the program, then checking the result.
const char* const kInfoLines[6] = {
    "Set Pixels / In at or above your printer's resolution:",
    "the wheel is then only reduced for printing, and every",
    "black line survives. Saved .bmp files are 1 bit per pixel.",
    "Measure the printed outer ring before you use a wheel;",
    "switch off \"fit to page\" scaling in the printer settings.",
    "Press F1 for help on each wheel type and entry field.",
};

QFont TahomaPixels(int pixelSize, bool bold = false) {
  QFont font = TahomaFont(pixelSize);
  font.setBold(bold);
  return font;
}

}  // namespace

TAbout::TAbout(QWidget* parent, const QString& address, UrlOpener openUrl, TDialogs* dialogs)
    : QDialog(parent), openUrl_(std::move(openUrl)), dialogs_(dialogs) {
  setObjectName(QStringLiteral("About"));
  setWindowTitle(QStringLiteral("About Tarvex Generator..."));
  // Dialog border with the system menu and close box only.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setModal(true);
  setFont(TahomaPixels(11));
  setFixedSize(kClientWidth, kClientHeight);

  lblName = new QLabel(QStringLiteral("Tarvex Generator"), this);
  lblName->setObjectName(QStringLiteral("lblName"));
  lblName->setGeometry(100, 28, 140, 16);
  lblName->setFont(TahomaPixels(13, true));
  lblName->setStyleSheet(QStringLiteral("color: #800000;"));

  lblVersion = new QLabel(VersionText(), this);
  lblVersion->setObjectName(QStringLiteral("lblVersion"));
  lblVersion->setGeometry(95, 54, 150, 13);

  // The address may be longer than the label (a local file); the caption is
  // shortened in the middle to fit, the hint keeps the whole address.
  lblURL = new QLabel(this);
  lblURL->setObjectName(QStringLiteral("lblURL"));
  lblURL->setGeometry(76, 86, 188, 13);
  QFont linkFont = font();
  linkFont.setUnderline(true);
  lblURL->setFont(linkFont);
  lblURL->setStyleSheet(QStringLiteral("color: #000080;"));
  lblURL->setCursor(Qt::PointingHandCursor);
  lblURL->setText(QFontMetrics(linkFont).elidedText(address, Qt::ElideMiddle, 188));
  lblURL->setToolTip(address);
  lblURL->installEventFilter(this);

  for (int i = 0; i < 6; ++i) {
    lblInfo[i] = new QLabel(QString::fromUtf8(kInfoLines[i]), this);
    lblInfo[i]->setObjectName(QStringLiteral("lblInfo%1").arg(i + 1));
    lblInfo[i]->setGeometry(16, kInfoTops[i], kClientWidth - 2 * 16, 13);
  }

  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setGeometry(133, 256, 75, 25);
  btnOK->setDefault(true);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

QString TAbout::VersionText() {
  return QStringLiteral("Version %1 (%2)")
      .arg(QStringLiteral(TARVEX_VERSION), QStringLiteral(TARVEX_BUILD_DATE));
}

void TAbout::lblURLClick(QObject* sender) {
  auto* label = qobject_cast<QLabel*>(sender);
  if (!label) return;
  const QUrl url = QUrl::fromUserInput(label->toolTip());
  if (!url.isValid()) return;
  const bool opened = openUrl_ ? openUrl_(url) : QDesktopServices::openUrl(url);
  // A click that does nothing at all leaves the user guessing: say so, and
  // where the page is.
  if (!opened && dialogs_)
    dialogs_->ShowMessage(this, QStringLiteral("No program on this desktop opens \"%1\".")
                                    .arg(url.isLocalFile()
                                             ? QDir::toNativeSeparators(url.toLocalFile())
                                             : url.toString()));
}

bool TAbout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lblURL && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
      lblURL->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
    lblURLClick(watched);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}
