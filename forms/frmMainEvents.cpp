// The main window's behaviour: creation, closing and destruction, the control
// events, the key preview and key filters, menu shortcuts, the tool-tip
// switch and the settings file.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardPaths>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "forms/Dialogs.h"
#include "forms/TRadioGroup.h"
#include "forms/frmMain.h"
#include "io/FileReader.h"
#include "io/FileWriter.h"
#include "wheel/Formats.h"
#include "wheel/SettingsCodec.h"
#include "forms/EntryText.h"
#include "forms/uUIHandler.h"

// Forwards the application-wide events to the window; a filter object of its
// own, because the window's eventFilter serves the per-box filters.
class AppFilter : public QObject {
 public:
  explicit AppFilter(TMain* main) : QObject(main), main_(main) {}
  bool eventFilter(QObject* watched, QEvent* event) override { return main_->AppEventFilter(watched, event); }

 private:
  TMain* main_;
};

namespace {

// The client height once the window has its run-time outer height.
constexpr int kRunTimeClientHeight = 532;

}  // namespace

// ---------------------------------------------------------------------------
// Wiring

void TMain::ConnectEvents() {
  appFilter_ = new AppFilter(this);
  qApp->installEventFilter(appFilter_);

  connect(rgpWheelType, &TRadioGroup::Click, this, [this] { rgpWheelTypeClick(); });
  connect(rgpDirection, &TRadioGroup::Click, this, [this] { rgpDirectionClick(); });
  connect(edNumTracksBox, &QLineEdit::textChanged, this, [this] { edNumTracksBoxChange(); });
  connect(edODBox, &QLineEdit::textChanged, this, [this] { EditBoxBMPSizeChange(); });
  connect(edPixInBox, &QLineEdit::textChanged, this, [this] { EditBoxBMPSizeChange(); });
  // The inner diameter has no handler of its own; any change of it still
  // makes the full-size image out of date (Delete, cut, a paste by mouse).
  connect(edIDBox, &QLineEdit::textChanged, this, [this] { ClearThumb(); });
  connect(cbxNegImage, &QCheckBox::toggled, this, [this] { cbxNegImageClick(); });
  connect(btnValidate, &QPushButton::clicked, this, [this] { btnValidateClick(); });
  for (QLineEdit* box : {edNumTracksBox, edODBox, edIDBox, edPixInBox}) box->installEventFilter(this);

  connect(mnuSaveWheel, &QAction::triggered, this, [this] { mnuSaveWheelAsClick(); });
  connect(mnuOpenDesign, &QAction::triggered, this, [this] { mnuOpenDesignClick(); });
  connect(mnuSaveDesignAs, &QAction::triggered, this, [this] { mnuSaveDesignAsClick(); });
  connect(mnuExport, &QAction::triggered, this, [this] { mnuExportClick(); });
  connect(mnuWheelReport, &QAction::triggered, this, [this] { mnuWheelReportClick(); });
  connect(mnuPrint, &QAction::triggered, this, [this] { mnuPrintClick(); });
  connect(mnuPrintPreview, &QAction::triggered, this, [this] { mnuPrintPreviewClick(); });
  connect(mnuExit, &QAction::triggered, this, [this] { mnuExitClick(); });
  connect(mnuHelp, &QAction::triggered, this, [this] { mnuHelpClick(); });
  connect(mnuToolTips, &QAction::triggered, this, [this] { mnuToolTipsClick(); });
  connect(mnuAbout, &QAction::triggered, this, [this] { mnuAboutClick(); });
}

// The per-box filters: the key filters and the mouse click of the four
// entry boxes.
bool TMain::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == edODBox || watched == edIDBox) return FloatBoxKeyPress(static_cast<QLineEdit*>(watched), key);
    if (watched == edNumTracksBox || watched == edPixInBox) return IntBoxKeyPress(static_cast<QLineEdit*>(watched), key);
    for (int i = 1; i <= tarvex::kMaxTracks; ++i)
      if (watched == edTrack[i]) return IntBoxKeyPress(edTrack[i], key);
  } else if (event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && mouse->button() == Qt::LeftButton && box->rect().contains(mouse->position().toPoint()) &&
        (box == edNumTracksBox || box == edODBox || box == edIDBox || box == edPixInBox))
      EditBoxClick(box);
  }
  return QMainWindow::eventFilter(watched, event);
}

bool TMain::AppEventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::ToolTip) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this) return false;

  switch (type) {
    case QEvent::KeyPress: {
      // A key the focused control leaves alone travels up to its parents as
      // the same event: preview it once.
      const QWidget* previous = lastPreviewedAt_;
      const bool propagating = event == lastPreviewed_ && previous && widget != previous &&
                               widget->isAncestorOf(previous);
      lastPreviewed_ = event;
      lastPreviewedAt_ = widget;
      if (!propagating) FormKeyDown(static_cast<QKeyEvent*>(event));
      return false;
    }
    case QEvent::ShortcutOverride: {
      // A line edit claims Ctrl+Z and other keys for itself; the window's
      // menu shortcuts act first, whichever control has the focus.
      auto* key = static_cast<QKeyEvent*>(event);
      const QKeySequence pressed(key->keyCombination());
      for (QAction* action : actions()) {
        if (action->isEnabled() && !action->shortcut().isEmpty() &&
            action->shortcut().matches(pressed) == QKeySequence::ExactMatch) {
          event->ignore();
          return true;
        }
      }
      return false;
    }
    case QEvent::ToolTip:
      return !ShowToolTips;  // eaten: no tool tip anywhere in the window
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// Creation, closing, destruction

void TMain::FormCreate() {
  // The activation channel of the single instance belongs to the program's
  // entry, which brings this window to the front (BringToFront).
  SetClientHeight(kRunTimeClientHeight);
  SetHintHidePause(kHintHidePause);
  lblCodeTrack->hide();
  lblIndexTrack->hide();
  UIHandler = new TUIHandler(*this);
  ::UIHandler = UIHandler;
  CreateTrackRows();
  LoadSettings();
  ClearThumb();
  UIHandler->SetupTrackRows();
  ShowSamplePicture(rgpWheelType->ItemIndex());
  WheelAllocated = false;
  WheelCurrent = false;
  if (QRadioButton* stop = rgpWheelType->TabStop()) stop->setFocus();
}

void TMain::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}

void TMain::FormClose() { SaveSettings(); }

void TMain::FormDestroy() {
  if (::UIHandler == UIHandler) ::UIHandler = nullptr;
  delete UIHandler;
  UIHandler = nullptr;
  WheelBmp.reset();
  WheelAllocated = false;
  for (int i = 1; i <= tarvex::kMaxTracks; ++i) {
    delete cbxNoCode[i];
    cbxNoCode[i] = nullptr;
    delete edTrack[i];
    edTrack[i] = nullptr;
  }
}

// ---------------------------------------------------------------------------
// Control events

void TMain::btnValidateClick() { (void)DrawPreview(); }

void TMain::rgpWheelTypeClick() {
  ClearThumb();
  if (UIHandler) UIHandler->SetupTrackRows();
  ShowSamplePicture(rgpWheelType->ItemIndex());
}

void TMain::edNumTracksBoxChange() {
  ClearThumb();
  if (UIHandler) UIHandler->SetupTrackRows();
}

void TMain::CheckBoxClick() {
  ClearThumb();
  if (UIHandler) UIHandler->UpdateNoCodeRows();
}

void TMain::rgpDirectionClick() { ClearThumb(); }

void TMain::cbxNegImageClick() { ClearThumb(); }

void TMain::mnuExitClick() { close(); }

void TMain::mnuToolTipsClick() {
  ShowToolTips = !ShowToolTips;
  ApplyToolTips();
}

// ---------------------------------------------------------------------------
// Keys

void TMain::FormKeyDown(QKeyEvent* key) {
  if ((key->modifiers() & Qt::ControlModifier) && key->key() == Qt::Key_W) btnValidateClick();
}

namespace {

// The character a key types into a box, or none: cursor keys, Home, End,
// Delete and the focus keys are no characters and pass untouched.
bool TypesCharacter(const QKeyEvent* key) {
  if (key->text().isEmpty()) return false;
  switch (key->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return false;
    default:
      return true;
  }
}

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

constexpr char16_t kBackspace = 8;
constexpr char16_t kCtrlV = 22;

}  // namespace

bool TMain::IntBoxKeyPress(QLineEdit*, QKeyEvent* key) {
  // Ctrl+V comes as "\x16" from the keyboard but as "v" with Ctrl from
  // synthetic input; Shift+Insert pastes with no text at all.
  const bool paste = key->matches(QKeySequence::Paste);
  if (!paste && !TypesCharacter(key)) return false;
  ClearThumb();
  if (paste) return false;
  const QChar c = key->text().at(0);
  return !(c == kBackspace || c == kCtrlV || IsDigit(c));
}

bool TMain::FloatBoxKeyPress(QLineEdit*, QKeyEvent* key) {
  const bool paste = key->matches(QKeySequence::Paste);
  if (!paste && !TypesCharacter(key)) return false;
  ClearThumb();
  if (paste) return true;
  const QChar c = key->text().at(0);
  // The separator is the one number parsing takes: the locale's.
  return !(c == kBackspace || c == DecimalSeparator() || IsDigit(c));
}

// ---------------------------------------------------------------------------
// Tool tips and activation

void TMain::SetHintHidePause(int ms) {
  hintHidePause_ = ms;
  for (QWidget* w : findChildren<QWidget*>()) w->setToolTipDuration(ms);
}

void TMain::ApplyToolTips() {
  mnuToolTips->setChecked(ShowToolTips);
  if (!ShowToolTips) QToolTip::hideText();
}

void TMain::BringToFront() {
  if (isMinimized()) setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  show();
  raise();
  activateWindow();
}

// ---------------------------------------------------------------------------
// Settings file

QString TMain::DefaultSettingsFolder() {
  const QString exeFolder = QCoreApplication::applicationDirPath();
  if (!exeFolder.isEmpty() && QFileInfo(exeFolder).isWritable()) return exeFolder;
  const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  QDir().mkpath(config);
  return config;
}

namespace {

QString NativePath(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

// Defaults first, the stored fields over them as far as the file holds them,
// then the controls in a fixed order, each raising its event as a user's
// change would.
void TMain::LoadSettings() {
  tarvex::Settings s;
  AppPath = QDir::cleanPath(QDir(settingsFolder_).absolutePath()) + QLatin1Char('/');
  const QString path = AppPath + QString::fromLatin1(tarvex::kSettingsFileName);

  // Opened without waiting and read only when it is a regular file: a FIFO
  // or a device in its place gets the error box, not a hung start.
  std::string bytes, reason;
  switch (tarvex::ReadRegularFile(QFile::encodeName(path).toStdString(), tarvex::kSettingsSize, bytes,
                                  &reason)) {
    case tarvex::ReadFileResult::Missing:
      break;
    case tarvex::ReadFileResult::Failed:
      Dialogs->ShowError(this, tr("The settings file %1 could not be read: %2")
                                   .arg(NativePath(path), QString::fromLocal8Bit(reason.c_str())));
      break;
    case tarvex::ReadFileResult::Ok:
      s = tarvex::DecodeSettings(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      if (s.Top || s.Left) MoveOntoScreen(QPoint(s.Left.value_or(x()), s.Top.value_or(y())));
      break;
  }

  // Stored values are applied as they are (ShowableSettings). A wheel type
  // outside the table selects no type (and so shows no sample picture).
  s = tarvex::ShowableSettings(s);
  ShowToolTips = s.ShowToolTips;

  using tarvex::ui::DisplayNumber;
  const QChar sep = DecimalSeparator();
  const char parserSep = tarvex::ui::ParserSeparator(sep);
  rgpWheelType->SetItemIndex(s.WheelType);
  tarvex::ui::SetBoxText(edNumTracksBox, QString::number(s.NumTracks));
  tarvex::ui::SetBoxText(edODBox, DisplayNumber(tarvex::FormatDiameter(s.OuterDia, parserSep), sep));
  tarvex::ui::SetBoxText(edIDBox, DisplayNumber(tarvex::FormatDiameter(s.InnerDia, parserSep), sep));
  tarvex::ui::SetBoxText(edPixInBox, QString::number(s.PixPerIn));
  tarvex::ui::SetBoxText(edBMPSizeBox, DisplayNumber(tarvex::BMPSizeText(s.PixPerIn, s.OuterDia, parserSep), sep));
  rgpDirection->SetItemIndex(s.Direction);
  cbxNegImage->setChecked(s.NegImage);
  ApplyToolTips();
}

// The entries as they stand, the default for each number that does not
// parse, written over the file's first 34 bytes; a longer file keeps its tail. A
// failure is reported and the window closes all the same.
void TMain::SaveSettings() {
  tarvex::Settings window;
  window.Top = y();
  window.Left = x();
  window.ShowToolTips = ShowToolTips;
  const tarvex::Settings s = tarvex::SettingsFromEntries(ReadEntries(), window);
  const auto bytes = tarvex::EncodeSettings(s);

  const QString path = AppPath + QString::fromLatin1(tarvex::kSettingsFileName);
  std::string reason;
  if (!tarvex::OverwriteFileStart(QFile::encodeName(path).toStdString(),
                                  std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                  &reason))
    Dialogs->ShowError(this, tr("The settings file %1 could not be written: %2")
                                 .arg(NativePath(path), QString::fromLocal8Bit(reason.c_str())));
}

// A stored position is kept when the window's title bar would be on some
// screen; otherwise the window is moved into the work area of the primary
// screen (or of the screen holding the stored corner).
void TMain::MoveOntoScreen(QPoint topLeft) {
  // In 64 bits: a stored corner may lie anywhere in the 32-bit range, and
  // its title bar's far edge beyond it.
  const int64_t x = topLeft.x(), y = topLeft.y();
  const int64_t barWidth = width(), barHeight = 24;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect a = screen->availableGeometry();
    const int64_t seenWidth = std::min<int64_t>(int64_t{a.x()} + a.width(), x + barWidth) -
                              std::max<int64_t>(a.x(), x);
    const int64_t seenHeight = std::min<int64_t>(int64_t{a.y()} + a.height(), y + barHeight) -
                               std::max<int64_t>(a.y(), y);
    if (seenWidth >= 64 && seenHeight >= 16) {
      move(topLeft);
      return;
    }
  }
  const QScreen* target = QGuiApplication::screenAt(topLeft);
  if (!target) target = QGuiApplication::primaryScreen();
  if (!target) return;  // no screen to measure against: the platform's place stays
  const QRect a = target->availableGeometry();
  const QSize size = frameGeometry().size();
  const int64_t left = std::max<int64_t>(a.x(), std::min<int64_t>(x, int64_t{a.x()} + a.width() - size.width()));
  const int64_t top = std::max<int64_t>(a.y(), std::min<int64_t>(y, int64_t{a.y()} + a.height() - size.height()));
  move(static_cast<int>(left), static_cast<int>(top));
}
