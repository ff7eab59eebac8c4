// Error display, sample pictures, preview, full-size image, size estimate.
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "forms/Dialogs.h"
#include "forms/ReportDialog.h"
#include "forms/TThumbImage.h"
#include "forms/frmMain.h"
#include "forms/WaitCursor.h"
#include "render/Thumbnail.h"
#include "render/uDrawWheel.h"
#include "wheel/EntryRules.h"
#include "wheel/Formats.h"
#include "wheel/NumParse.h"
#include "forms/EntryText.h"
#include "forms/uUIHandler.h"

// The sample pictures live in a static library; registering them from here
// keeps the linker from dropping them.
static void InitSampleResources() {
  static const bool done = [] {
    Q_INIT_RESOURCE(samples);
    return true;
  }();
  (void)done;
}

namespace {

const QColor kErrorBase(255, 0, 0);      // clRed
const QColor kErrorText(255, 255, 255);  // clWhite
const QColor kClearedText(0, 0, 0);      // clBlack

constexpr int kFullSizePen = 3;

void SetBoxLook(QLineEdit* box, const QColor& base, const QColor& text) {
  QPalette pal = box->palette();
  pal.setColor(QPalette::Base, base);
  pal.setColor(QPalette::Text, text);
  box->setPalette(pal);
}

// The error look is recognised by the background alone.
bool ShowsError(const QLineEdit* box) {
  return box->palette().color(QPalette::Base) == kErrorBase;
}

// Copies a one-bit image into an RGB32 picture of the same size.
void CopyMonoToPicture(const tarvex::MonoImage& src, QImage& dst) {
  const int w = std::min(src.Width(), dst.width());
  const int h = std::min(src.Height(), dst.height());
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(dst.scanLine(y));
    for (int x = 0; x < w; ++x)
      line[x] = src.Pixel(x, y) == tarvex::Color::Black ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
  }
}

QString OutOfMemoryText(int64_t width, int64_t height) {
  return QStringLiteral("Not enough memory for an image of %1 x %2 pixels.")
      .arg(width)
      .arg(height);
}

// The entry boxes that can show an error, by number.
QLineEdit* ErrorBox(const TMain& main, int index) {
  switch (index) {
    case 1: return main.edNumTracksBox;
    case 2: return main.edODBox;
    case 3: return main.edIDBox;
    case 4: return main.edPixInBox;
    default: return nullptr;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Error display

void TMain::SetEditBoxError(int index, const QString& message) {
  QLineEdit* box = ErrorBox(*this, index);
  if (!box) return;
  SetBoxLook(box, kErrorBase, kErrorText);
  box->setText(message);  // runs the box's change handler, as typing would
}

void TMain::SetIDGreaterError() {
  Dialogs->ShowMessage(this, QString::fromUtf8(tarvex::kIDGreaterText));
}

void TMain::SetTooLargeError() {
  Dialogs->ShowMessage(this, QString::fromUtf8(tarvex::kTooLargeText));
}

void TMain::SetTrackDataError() {
  Dialogs->ShowMessage(this, QString::fromUtf8(tarvex::kTrackDataText));
}

void TMain::EditBoxClick(QLineEdit* sender) {
  if (!sender || !ShowsError(sender)) return;
  SetBoxLook(sender, QApplication::palette(sender).color(QPalette::Base), kClearedText);
  sender->clear();
}

// ---------------------------------------------------------------------------
// Thumbnail

void TMain::ShowSamplePicture(int wheelType) {
  // A type outside the table (only from an edited settings file) names no
  // picture: the thumbnail stays as it is.
  if (wheelType < 0 || wheelType >= tarvex::kWheelTypeCount) return;
  InitSampleResources();
  const QString name = QString::fromLatin1(tarvex::kWheelTypeCodes[wheelType]);
  const QImage ThumbBmp(QStringLiteral(":/samples/%1.bmp").arg(name));
  if (ThumbBmp.isNull()) {
    Dialogs->ShowError(this, QStringLiteral("Cannot load the sample picture %1.").arg(name));
    return;
  }
  {
    QPainter painter(&imgThumb->Picture());
    painter.drawImage(0, 0, ThumbBmp);  // one to one
  }
  imgThumb->Changed();
}

bool TMain::DrawPreview() {
  if (!UIHandler || !UIHandler->ValidateData()) return false;

  QImage& picture = imgThumb->Picture();
  const int w = picture.width(), h = picture.height();
  try {
    // DrawThumbnail draws into the scratch image and releases it on every path.
    tarvex::MonoImage reduced;
    if (!reduced.Resize(w, h) || !tarvex::DrawThumbnail(WheelDef, reduced)) {
      Dialogs->ShowError(this, OutOfMemoryText(int64_t{tarvex::kThumbnailScale} * w,
                                               int64_t{tarvex::kThumbnailScale} * h));
      return false;
    }
    CopyMonoToPicture(reduced, picture);
  } catch (const std::bad_alloc&) {  // memory ran out while drawing
    Dialogs->ShowError(this, OutOfMemoryText(int64_t{tarvex::kThumbnailScale} * w,
                                             int64_t{tarvex::kThumbnailScale} * h));
    return false;
  } catch (const std::exception& e) {
    Dialogs->ShowError(this, QString::fromLocal8Bit(e.what()));
    return false;
  }
  imgThumb->Changed();
  ShowReportWarning();
  return true;
}

// ---------------------------------------------------------------------------
// Full-size image

bool TMain::mnuGenerateWheelClick() {
  if (!UIHandler || !UIHandler->ValidateData()) return false;

  const int64_t side = tarvex::ImageSide(WheelDef.PixPerIn, WheelDef.OuterDia);
  try {
    if (!WheelAllocated) {
      WheelBmp = std::make_unique<tarvex::MonoImage>();
      WheelAllocated = true;
    }
    // Creating and sizing a large image happens before the hourglass shows.
    if (!WheelBmp->Resize(static_cast<int>(side), static_cast<int>(side))) {
      Dialogs->ShowError(this, OutOfMemoryText(side, side));
      return false;
    }
    {
      tarvex::TDrawWheel DrawWheel(WheelDef);
      WaitCursor wait;
      DrawWheel.Draw(*WheelBmp, kFullSizePen);
    }
  } catch (const std::bad_alloc&) {  // memory ran out while drawing
    Dialogs->ShowError(this, OutOfMemoryText(side, side));
    return false;
  } catch (const std::exception& e) {
    Dialogs->ShowError(this, QString::fromLocal8Bit(e.what()));
    return false;
  }
  WheelCurrent = true;
  ++GenerationCount;
  return true;
}

bool TMain::PrepareWheelImage(const QString& undone) {
  if (!DrawPreview()) return false;
  if (!WheelCurrent && !mnuGenerateWheelClick()) return false;
  if (!WheelBmp) return false;  // generation reported its own failure
  // An image side that rounds to 0 holds no wheel: a file or page without it.
  if (WheelBmp->Width() == 0 || WheelBmp->Height() == 0) {
    Dialogs->ShowMessage(this, QStringLiteral("The wheel image is empty: Pixels / In times "
                                              "Outer Dia rounds to 0 pixels.  Nothing was %1.")
                                   .arg(undone));
    return false;
  }
  return true;
}

void TMain::ReleaseWheelBmp() {
  if (WheelBmp) {
    WheelBmp.reset();
    ++ReleaseCount;
  }
  WheelAllocated = false;
}

// Every entry change lands here: the image and its warning line belong to
// the wheel drawn before.
void TMain::ClearThumb() {
  WheelCurrent = false;
  if (lblReportWarning) lblReportWarning->ShowWarning(QString());
}

// ---------------------------------------------------------------------------
// Size estimate

void TMain::EditBoxBMPSizeChange() {
  ClearThumb();
  if (!edODBox || !edPixInBox || !edBMPSizeBox) return;  // still being built

  const std::optional<std::string> estimate = tarvex::BMPSizeEstimate(ReadEntries());
  if (!estimate) {
    // The full-size image stays, only marked out of date.
    edBMPSizeBox->clear();
    return;
  }
  edBMPSizeBox->setText(tarvex::ui::DisplayNumber(*estimate, DecimalSeparator()));
  ReleaseWheelBmp();
  WheelCurrent = false;
}

QChar TMain::DecimalSeparator() const {
  const QString point = QLocale().decimalPoint();
  return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}
