// Saving the wheel as a BMP, printing it at true size, help and the About box.
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <string>

#include "forms/Dialogs.h"
#include "forms/frmAbout.h"
#include "forms/frmMain.h"
#include "forms/WaitCursor.h"
#include "render/BmpWriter.h"
#include "render/PrintGeometry.h"
#include "render/Reduce.h"

#ifndef TARVEX_HELP_INSTALL_RELDIR
#define TARVEX_HELP_INSTALL_RELDIR "../share/doc/Tarvex"
#endif

namespace {

// The print image: the wheel stretched to w x h printer dots, black wins,
// straight into a one-bit Qt image (colour 0 black, 1 white: the bit values
// of the core's images), so that the printer gets one bit per dot; a null
// image when it cannot be made at this size.
QImage MakePrintImage(const tarvex::MonoImage& wheel, int64_t w, int64_t h) {
  if (w <= 0 || h <= 0 || w > INT32_MAX / 4 || h > INT32_MAX / 4) return {};
  QImage image(static_cast<int>(w), static_cast<int>(h), QImage::Format_Mono);
  if (image.isNull()) return image;
  image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  const tarvex::MonoRows rows{image.bits(), static_cast<ptrdiff_t>(image.bytesPerLine()),
                              image.width(), image.height(),
                              static_cast<size_t>(image.bytesPerLine())};
  tarvex::StretchBlackWins(wheel, rows);
  return image;
}

// How an error names the printer: the PDF file it writes, or its queue.
QString PrinterLabel(const QPrinter& printer) {
  if (!printer.outputFileName().isEmpty())
    return QStringLiteral("The PDF file \"%1\"")
        .arg(QDir::toNativeSeparators(printer.outputFileName()));
  return QStringLiteral("The printer \"%1\"").arg(printer.printerName());
}

QString FromSystem(const std::string& text) { return QString::fromLocal8Bit(text.c_str()); }

// True unless the desktop plainly has no program for a .chm file: on a
// desktop whose opener (xdg-open) would only fail, the HTML help is the
// better choice. Where the question cannot be asked, the desktop decides.
bool DesktopHasChmViewer() {
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
    return true;  // nothing to ask; openUrl reports for itself
  const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (xdgMime.isEmpty()) return true;
  QProcess query;
  query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"),
                        QStringLiteral("application/vnd.ms-htmlhelp")});
  if (!query.waitForFinished(2000)) {
    query.kill();
    query.waitForFinished(500);
    return true;
  }
  return !query.readAllStandardOutput().trimmed().isEmpty();
}

bool DefaultOpenUrl(const QUrl& url) {
  if (url.isLocalFile() && url.toLocalFile().endsWith(QLatin1String(".chm"), Qt::CaseInsensitive) &&
      !DesktopHasChmViewer())
    return false;
  return QDesktopServices::openUrl(url);
}

}  // namespace

// ---------------------------------------------------------------------------
// Saving

void TMain::mnuSaveWheelAsClick() {
  if (!PrepareWheelImage(QStringLiteral("saved"))) return;

  const QString path = Dialogs->RunSaveDialog(*dlgBmpSave);
  if (path.isEmpty()) return;

  const QFileInfo target(path);
  if (target.exists() && !target.isDir() &&
      !Dialogs->Confirm(this, target.fileName() +
                                  QStringLiteral(" already exists.  Do you wish to overwrite it?")))
    return;

  std::string reason;
  tarvex::BmpWriteResult result;
  {
    WaitCursor wait;
    result = tarvex::WriteBmpFile(*WheelBmp, QFile::encodeName(path).toStdString(), &reason);
  }
  switch (result) {
    case tarvex::BmpWriteResult::Ok:
      WheelCurrent = false;  // the next save or print draws the image again
      break;
    case tarvex::BmpWriteResult::EmptyImage:
      Dialogs->ShowMessage(this, QStringLiteral("The wheel image is empty.  Nothing was saved."));
      break;
    case tarvex::BmpWriteResult::Failed:
      Dialogs->ShowError(this, QStringLiteral("Cannot save \"%1\".\n%2")
                                   .arg(QDir::toNativeSeparators(path), FromSystem(reason)));
      break;
  }
}

// ---------------------------------------------------------------------------
// Printing

void TMain::mnuPrintClick() {
  if (!PrepareWheelImage(QStringLiteral("printed"))) return;

  QPrinter& printer = *dlgPrinterSetup;
  if (!Dialogs->RunPrinterSetup(this, printer)) return;

  const int32_t DX = printer.logicalDpiX();
  const int32_t DY = printer.logicalDpiY();
  const int32_t PW = printer.width();
  const int32_t PH = printer.height();

  if (!Dialogs->Confirm(this, QStringLiteral("Attempting to print using ") + QString::number(DX) +
                                  QStringLiteral(" pixels/in horizontal resolution, ") +
                                  QString::number(DY) +
                                  QStringLiteral(" pixels/in vertical resolution.  ") +
                                  QStringLiteral("Proceed?")))
    return;

  const tarvex::PrintPlacement place =
      tarvex::ComputePrintPlacement(DX, DY, PW, PH, WheelDef.OuterDia);

  if (place.W <= 0 || place.H <= 0) {
    Dialogs->ShowError(this, QStringLiteral("The printer reports a resolution of %1 x %2 "
                                            "pixels/in, too low to print the wheel.")
                                 .arg(DX)
                                 .arg(DY));
    return;
  }
  QImage printImage = MakePrintImage(*WheelBmp, place.W, place.H);
  if (printImage.isNull()) {
    Dialogs->ShowError(this, QStringLiteral("Cannot make the print image of %1 x %2 pixels: "
                                            "not enough memory.")
                                 .arg(place.W)
                                 .arg(place.H));
    return;
  }
  const QRect rect(static_cast<int>(place.X), static_cast<int>(place.Y), printImage.width(),
                   printImage.height());

  printer.setDocName(QString());
  QPainter painter;
  {
    WaitCursor wait;
    if (!painter.begin(&printer)) {
      wait.Restore();
      printImage = QImage();
      Dialogs->ShowError(
          this, QStringLiteral("%1 cannot begin the document.").arg(PrinterLabel(printer)));
      return;
    }
    // A printer cannot mark outside its printable area; a PDF page could,
    // so an image larger than the area is cut at its edges there as well.
    painter.setClipRect(QRect(0, 0, PW, PH));
    PrintBitmap(painter, rect, printImage);
  }
  printImage = QImage();
  if (!painter.end())
    Dialogs->ShowError(this,
                       QStringLiteral("%1 did not take the document.").arg(PrinterLabel(printer)));
}

void TMain::PrintBitmap(QPainter& surface, const QRect& rect, const QImage& bitmap) {
  // Lossless: the PDF and print engines otherwise re-encode images as JPEG.
  surface.setRenderHint(QPainter::LosslessImageRendering, true);
  surface.setRenderHint(QPainter::SmoothPixmapTransform, false);
  surface.setRenderHint(QPainter::Antialiasing, false);
  surface.drawImage(rect, bitmap, bitmap.rect());
}

// ---------------------------------------------------------------------------
// Help and About

QString TMain::FindHelpFile(const QString& name) const {
  QStringList folders;
  if (!HelpFolder.isEmpty()) {
    folders << HelpFolder;
  } else {
    const QString exeDir = QCoreApplication::applicationDirPath();
    folders << exeDir << QDir(exeDir).filePath(QStringLiteral(TARVEX_HELP_INSTALL_RELDIR));
  }
  for (const QString& folder : folders) {
    const QFileInfo file(QDir(folder).filePath(name));
    if (file.isFile()) return QDir::cleanPath(file.absoluteFilePath());
  }
  return {};
}

void TMain::mnuHelpClick() {
  const auto open = [this](const QString& path) {
    const QUrl url = QUrl::fromLocalFile(path);
    return OpenUrl ? OpenUrl(url) : DefaultOpenUrl(url);
  };
  // The compiled help first; where the desktop cannot show it, the same
  // help as a web page. A missing file or viewer shows nothing of ours.
  const QString chm = FindHelpFile(QStringLiteral("TarvexHelp.chm"));
  if (!chm.isEmpty() && open(chm)) return;
  const QString html = FindHelpFile(QStringLiteral("TarvexHelp.html"));
  if (!html.isEmpty()) open(html);
}

void TMain::mnuAboutClick() {
  // There is no home page: the link leads to the help as a web page.
  QString html = FindHelpFile(QStringLiteral("TarvexHelp.html"));
  if (html.isEmpty())
    html = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("TarvexHelp.html"));
  TAbout about(this, QUrl::fromLocalFile(html).toString(), OpenUrl);
  about.exec();
}
