// Saving the wheel as a BMP, printing it at true size, help and the About box.
#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <tuple>
#include <string>

#include "forms/Dialogs.h"
#include "forms/PrintOptionsTab.h"
#include "forms/frmAbout.h"
#include "forms/frmMain.h"
#include "forms/WaitCursor.h"
#include "render/BmpWriter.h"
#include "render/PrintGeometry.h"
#include "render/Reduce.h"
#include "vector/VectorFiles.h"
#include "vector/WheelShapes.h"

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

bool TMain::MayWriteTo(const QString& path) {
  const QFileInfo target(path);
  return !target.exists() || target.isDir() ||
         Dialogs->Confirm(this, target.fileName() +
                                    QStringLiteral(" already exists.  Do you wish to overwrite it?"));
}

void TMain::mnuSaveWheelAsClick() {
  if (!PrepareWheelImage(QStringLiteral("saved"))) return;

  const QString path = Dialogs->RunSaveDialog(*dlgBmpSave);
  if (path.isEmpty()) return;

  if (!MayWriteTo(path)) return;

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
// Export: the wheel as a vector file at true size

namespace {
constexpr tarvex::VectorFormat kExportOrder[] = {tarvex::VectorFormat::Svg,
                                                 tarvex::VectorFormat::Pdf,
                                                 tarvex::VectorFormat::Dxf,
                                                 tarvex::VectorFormat::Gerber};
}  // namespace

QStringList TMain::ExportFilters() {
  return {QStringLiteral("SVG Files (*.svg)"), QStringLiteral("PDF Files (*.pdf)"),
          QStringLiteral("DXF Files (*.dxf)"), QStringLiteral("Gerber Files (*.gbr)")};
}

QString TMain::ExportSuffix(int filter) {
  if (filter < 0 || filter >= static_cast<int>(std::size(kExportOrder))) filter = 0;
  return QString::fromLatin1(tarvex::VectorFormatExtension(kExportOrder[filter]) + 1);
}

void TMain::mnuExportClick() {
  // The entries are checked, and the preview drawn, as for saving; the file
  // itself needs no full-size image.
  if (!DrawPreview()) return;

  QString path = Dialogs->RunSaveDialog(*dlgExport);
  if (path.isEmpty()) return;
  // The name's own extension picks the format; a name without one of the
  // four gets the chosen filter's.
  tarvex::VectorFormat format;
  if (!tarvex::VectorFormatFromPath(QFile::encodeName(path).toStdString(), format)) {
    int filter = static_cast<int>(ExportFilters().indexOf(dlgExport->selectedNameFilter()));
    if (filter < 0) filter = 0;
    format = kExportOrder[filter];
    path += QLatin1Char('.') + ExportSuffix(filter);
  }

  if (!MayWriteTo(path)) return;

  std::string reason;
  bool written = false;
  {
    WaitCursor wait;
    const tarvex::WheelShapes shapes = tarvex::MakeWheelShapes(WheelDef, {});
    written = tarvex::WriteVectorFile(QFile::encodeName(path).toStdString(), shapes, format,
                                      tarvex::PaperSize::Fit, &reason);
  }
  if (!written)
    Dialogs->ShowError(this, QStringLiteral("Cannot export \"%1\".\n%2")
                                 .arg(QDir::toNativeSeparators(path), FromSystem(reason)));
}

// ---------------------------------------------------------------------------
// Printing

namespace {

// The texts of the scale marks: small, and measured on the printer itself.
QFont MarksFont() {
  QFont font(QStringLiteral("Sans Serif"));
  font.setPointSizeF(7.0);
  return font;
}

// The largest side of the wheel's image in the print preview [in pixels].
constexpr int64_t kPreviewImageSide = 4096;

const QString kMetricLabel = QStringLiteral("50 mm");
const QString kInchLabel = QStringLiteral("2 in");

QRect ToQRect(const tarvex::DotRect& r) {
  return QRect(static_cast<int>(r.X), static_cast<int>(r.Y), static_cast<int>(r.W),
               static_cast<int>(r.H));
}

// A text's box on the printer: its advance and the font's line height, a
// dot of room each way.
std::pair<int64_t, int64_t> TextBox(const QFontMetricsF& fm, const QString& text) {
  return {static_cast<int64_t>(std::ceil(fm.boundingRect(text).width())) + 2,
          static_cast<int64_t>(std::ceil(fm.height())) + 2};
}

}  // namespace

QString TMain::PrintCaption(int32_t dx) const {
  const int type = std::clamp<int>(WheelDef.WheelType, 0, tarvex::kWheelTypeCount - 1);
  return QString::fromStdString(tarvex::PrintCaption(
      tarvex::kWheelTypeCaptions[type], WheelDef.OuterDia, WheelDef.InnerDia, WheelDef.PixPerIn,
      WheelDef.NumTracks, dx, QDate::currentDate().toString(Qt::ISODate).toStdString()));
}

tarvex::PrintSheet TMain::LayOutSheet(QPrinter& printer, const tarvex::PrintOptions& options) const {
  const int32_t dx = printer.logicalDpiX();
  const QFontMetricsF fm(MarksFont(), &printer);
  tarvex::MarkTextSizes text;
  std::tie(text.CaptionW, text.CaptionH) = TextBox(fm, PrintCaption(dx));
  const auto metric = TextBox(fm, kMetricLabel), inch = TextBox(fm, kInchLabel);
  text.LabelW = std::max(metric.first, inch.first);
  text.LabelH = std::max(metric.second, inch.second);
  return tarvex::LayOutPrintSheet(dx, printer.logicalDpiY(), printer.width(), printer.height(),
                                  WheelDef.OuterDia, options, text);
}

void TMain::mnuPrintClick() {
  if (!PrepareWheelImage(QStringLiteral("printed"))) return;

  QPrinter& printer = *dlgPrinterSetup;
  if (!Dialogs->RunPrinterSetup(this, printer, PrintOptions)) return;

  const int32_t DX = printer.logicalDpiX();
  const int32_t DY = printer.logicalDpiY();
  const tarvex::PrintSheet sheet = LayOutSheet(printer, PrintOptions);

  // Asked for and left out: said here, while the user can still say No.
  const QString note = sheet.MarksWanted && !sheet.MarksShown
                           ? QString::fromLatin1(kMarksLeftOutNote) + QStringLiteral("  ")
                           : QString();
  if (!Dialogs->Confirm(this, QStringLiteral("Attempting to print using ") + QString::number(DX) +
                                  QStringLiteral(" pixels/in horizontal resolution, ") +
                                  QString::number(DY) +
                                  QStringLiteral(" pixels/in vertical resolution.  ") + note +
                                  QStringLiteral("Proceed?")))
    return;

  printer.setDocName(QString());
  const QString error = PrintSheetOn(printer, sheet, PrintOptions);
  if (!error.isEmpty()) Dialogs->ShowError(this, error);
}

void TMain::mnuPrintPreviewClick() {
  if (!PrepareWheelImage(QStringLiteral("previewed"))) return;
  QPrinter& printer = *dlgPrinterSetup;
  printer.setDocName(QString());
  QString error;
  Dialogs->RunPrintPreview(this, printer, PrintOptions,
                           [this, &error](QPrinter& target, const tarvex::PrintOptions& options) {
                             const tarvex::PrintSheet sheet = LayOutSheet(target, options);
                             const QString e = PrintSheetOn(target, sheet, options);
                             if (!e.isEmpty()) error = e;
                             return sheet.MarksWanted && !sheet.MarksShown;
                           });
  if (!error.isEmpty()) Dialogs->ShowError(this, error);
}

QString TMain::PrintSheetOn(QPrinter& printer, const tarvex::PrintSheet& sheet,
                            const tarvex::PrintOptions& options) {
  const tarvex::PrintPlacement& place = sheet.Place;
  if (place.W <= 0 || place.H <= 0)
    return QStringLiteral("The printer reports a resolution of %1 x %2 pixels/in, too low to "
                          "print the wheel.")
        .arg(printer.logicalDpiX())
        .arg(printer.logicalDpiY());
  // The preview paints on the screen, where the page's image is scaled
  // down: a print image of every dot would cost its four-byte copy there
  // (3.3 GB for a 12 inch wheel at 2400 dpi). It gets the same wheel
  // reduced, black wins, in the same place.
  int64_t imageW = place.W, imageH = place.H;
  const QPaintEngine* engine = printer.paintEngine();
  const bool onScreen = engine && engine->type() == QPaintEngine::Picture;
  if (onScreen) {
    const int64_t longer = std::max(imageW, imageH);
    if (longer > kPreviewImageSide) {
      imageW = std::max<int64_t>(1, imageW * kPreviewImageSide / longer);
      imageH = std::max<int64_t>(1, imageH * kPreviewImageSide / longer);
    }
  }
  QImage printImage = MakePrintImage(*WheelBmp, imageW, imageH);
  if (printImage.isNull())
    return QStringLiteral("Cannot make the print image of %1 x %2 pixels: not enough memory.")
        .arg(place.W)
        .arg(place.H);
  if (options.Mirror)
    tarvex::MirrorRows({printImage.bits(), static_cast<ptrdiff_t>(printImage.bytesPerLine()),
                        printImage.width(), printImage.height(),
                        static_cast<size_t>(printImage.bytesPerLine())});

  QPainter painter;
  {
    WaitCursor wait;
    if (!painter.begin(&printer))
      return QStringLiteral("%1 cannot begin the document.").arg(PrinterLabel(printer));
    // A printer cannot mark outside its printable area; a PDF page could,
    // so an image larger than the area is cut at its edges there as well.
    painter.setClipRect(QRect(0, 0, printer.width(), printer.height()));
    // Every copy is the same image: the engines share its data.
    // On the screen the page is shown smaller still, at any zoom: there the
    // image and the marks are scaled smoothly, so that thin lines turn grey
    // instead of dropping out. The printer gets every dot as it is.
    for (const tarvex::DotRect& at : sheet.Wheels)
      PrintBitmap(painter, ToQRect(at), printImage, onScreen);
    if (sheet.MarksShown)
      PaintScaleMarks(painter, sheet, PrintCaption(printer.logicalDpiX()), onScreen);
  }
  printImage = QImage();
  if (!painter.end())
    return QStringLiteral("%1 did not take the document.").arg(PrinterLabel(printer));
  return {};
}

void TMain::PaintScaleMarks(QPainter& surface, const tarvex::PrintSheet& sheet,
                            const QString& caption, bool smooth) {
  // Strokes as filled rectangles of whole dots: the printer draws them at
  // its own resolution, where a hairline pen would be one dot of any width.
  surface.setRenderHint(QPainter::Antialiasing, smooth);
  for (const tarvex::DotRect& r : sheet.Strokes) surface.fillRect(ToQRect(r), Qt::black);
  surface.setFont(MarksFont());
  surface.setPen(Qt::black);
  const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
  surface.drawText(ToQRect(sheet.MetricLabel), flags, kMetricLabel);
  surface.drawText(ToQRect(sheet.InchLabel), flags, kInchLabel);
  surface.drawText(ToQRect(sheet.Caption), flags, caption);
}

void TMain::PrintBitmap(QPainter& surface, const QRect& rect, const QImage& bitmap,
                        bool smooth) {
  // Lossless: the PDF and print engines otherwise re-encode images as JPEG.
  surface.setRenderHint(QPainter::LosslessImageRendering, true);
  surface.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  surface.setRenderHint(QPainter::Antialiasing, smooth);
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
  // help as a web page.
  const QString chm = FindHelpFile(QStringLiteral("TarvexHelp.chm"));
  if (!chm.isEmpty() && open(chm)) return;
  const QString html = FindHelpFile(QStringLiteral("TarvexHelp.html"));
  if (!html.isEmpty() && open(html)) return;
  // Where neither opened, F1 would otherwise do nothing at all: say why,
  // and where the help is, so that the user can open it some other way.
  if (chm.isEmpty() && html.isEmpty()) {
    const QString folder =
        HelpFolder.isEmpty() ? QCoreApplication::applicationDirPath() : HelpFolder;
    Dialogs->ShowMessage(this, QStringLiteral("The help file \"TarvexHelp.chm\" is missing: it "
                                              "belongs in \"%1\".")
                                   .arg(QDir::toNativeSeparators(folder)));
    return;
  }
  Dialogs->ShowMessage(this, QStringLiteral("No program on this desktop shows the help.  The "
                                            "help file is \"%1\".")
                                 .arg(QDir::toNativeSeparators(html.isEmpty() ? chm : html)));
}

void TMain::mnuAboutClick() {
  // There is no home page: the link leads to the help as a web page.
  QString html = FindHelpFile(QStringLiteral("TarvexHelp.html"));
  if (html.isEmpty())
    html = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("TarvexHelp.html"));
  TAbout about(this, QUrl::fromLocalFile(html).toString(), OpenUrl, Dialogs);
  about.exec();
}
