// Checks on a printed PDF page: the embedded images as pdfimages lists them,
// and where a picture lands on the page rasterised by Ghostscript.
#pragma once

#include <QImage>
#include <QImageReader>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

#include "TarvexTest.h"
#include "render/MonoImage.h"

struct PdfImage {
  int Width = 0, Height = 0;
  QString Color, Encoding;
  int Bpc = 0;
};

// The images of a PDF, from `pdfimages -list`; nullopt when it cannot run.
inline std::optional<QList<PdfImage>> ListPdfImages(const QString& pdf) {
  const QByteArray out = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
  if (out.isNull()) return std::nullopt;
  QList<PdfImage> images;
  const QList<QByteArray> lines = out.split('\n');
  for (int i = 2; i < lines.size(); ++i) {  // after the two heading lines
    const QStringList f = QString::fromLatin1(lines[i]).split(' ', Qt::SkipEmptyParts);
    if (f.size() < 9) continue;
    // page num type width height color comp bpc enc ...
    images.append({f[3].toInt(), f[4].toInt(), f[5], f[8], f[7].toInt()});
  }
  return images;
}

// Page 1 rasterised at dpi by Ghostscript as 8-bit grey; null when gs fails.
inline QImage RasterisePage(const QString& pdf, int dpi, const QString& scratchPgm) {
  QImageReader::setAllocationLimit(0);  // an A4 page at 600 dpi is above Qt's default
  if (RunTool(QStringLiteral("gs"),
              {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
               QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=pgmraw"),
               QStringLiteral("-r%1").arg(dpi), QStringLiteral("-dFirstPage=1"),
               QStringLiteral("-dLastPage=1"), QStringLiteral("-sOutputFile=") + scratchPgm, pdf})
          .isNull())
    return {};
  return QImage(scratchPgm);
}

// Where on the page the one-bit picture lands: the offset from `expected`
// (within +-1 dot each way) at which every page pixel inside `area` agrees
// with the picture, black for black. nullopt when no offset fits.
inline std::optional<QPoint> FindPicture(const QImage& page, const tarvex::MonoImage& picture,
                                         QPoint expected, QRect area) {
  area &= page.rect();
  for (int dy : {0, -1, 1})
    for (int dx : {0, -1, 1}) {
      const QPoint at = expected + QPoint(dx, dy);
      bool match = true;
      for (int y = 0; y < picture.Height() && match; ++y) {
        const int py = at.y() + y;
        if (py < area.top() || py > area.bottom()) continue;
        const uchar* line = page.constScanLine(py);
        for (int x = 0; x < picture.Width(); ++x) {
          const int px = at.x() + x;
          if (px < area.left() || px > area.right()) continue;
          if ((line[px] < 128) != (picture.Pixel(x, y) == tarvex::Color::Black)) {
            match = false;
            break;
          }
        }
      }
      if (match) return QPoint(dx, dy);
    }
  return std::nullopt;
}

// True when every page pixel outside `area` is white.
inline bool WhiteOutside(const QImage& page, QRect area) {
  for (int y = 0; y < page.height(); ++y) {
    const uchar* line = page.constScanLine(y);
    for (int x = 0; x < page.width(); ++x)
      if (!area.contains(x, y) && line[x] < 128) return false;
  }
  return true;
}
