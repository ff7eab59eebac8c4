// Checks on a printed PDF page: the embedded images as pdfimages lists them,
// and where a picture lands on the page rasterised by Ghostscript.
#pragma once

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cmath>
#include <optional>

#include "TarvexTest.h"
#include "render/MonoImage.h"
#include "render/PrintGeometry.h"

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

// The left edges of the ticks of a bar on the page: the black runs of the
// row just above its baseline, within the bar's span (+-2 dots).
inline QList<int> TickEdges(const QImage& page, QPoint origin, const tarvex::DotRect& bar) {
  QList<int> edges;
  const int y = origin.y() + static_cast<int>(bar.Y) - 1;
  if (y < 0 || y >= page.height()) return edges;
  const uchar* line = page.constScanLine(y);
  bool inTick = false;
  for (int x = origin.x() + static_cast<int>(bar.X) - 2;
       x <= origin.x() + static_cast<int>(bar.X + bar.W) + 2 && x < page.width(); ++x) {
    const bool black = x >= 0 && line[x] < 128;
    if (black && !inTick) edges << x;
    inTick = black;
  }
  return edges;
}

// The picture flipped left to right.
inline tarvex::MonoImage Mirrored(const tarvex::MonoImage& picture) {
  tarvex::MonoImage m;
  if (!m.Resize(picture.Width(), picture.Height())) return m;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      m.SetPixel(picture.Width() - 1 - x, y, picture.Pixel(x, y));
  return m;
}

// The page of a sheet, checked against its layout: `origin` is the
// printable area's top-left on the rasterised page. Every copy is the
// picture, pixel for pixel at its place (all copies off by the same dot at
// most, where the area's origin rounds); every black dot outside the copies
// lies in a mark (within a dot); the 50 mm bar measures its length.
// An empty string when all holds, the first fault otherwise.
inline QString CheckSheet(const QImage& page, QPoint origin, const tarvex::PrintSheet& sheet,
                          const tarvex::MonoImage& picture, int dpi, int* barDots = nullptr) {
  std::optional<QPoint> shift;
  for (const tarvex::DotRect& w : sheet.Wheels) {
    const QPoint at = origin + QPoint(int(w.X), int(w.Y));
    const auto off = FindPicture(page, picture, at, page.rect());
    if (!off) return QStringLiteral("the copy at (%1, %2) is not the picture").arg(w.X).arg(w.Y);
    if (shift && *shift != *off) return QStringLiteral("the copies are not off by the same dot");
    shift = off;
  }
  const QPoint d = origin + shift.value_or(QPoint());
  QList<QRect> inked;  // where ink may be: the copies and the marks, a dot around them
  for (const tarvex::DotRect& w : sheet.Wheels)
    inked << QRect(int(w.X), int(w.Y), int(w.W), int(w.H)).translated(d);
  QList<QRect> marks;
  for (const tarvex::DotRect& m : sheet.Strokes) marks << QRect(int(m.X), int(m.Y), int(m.W), int(m.H));
  if (sheet.MarksShown)
    for (const tarvex::DotRect& m : {sheet.MetricLabel, sheet.InchLabel, sheet.Caption})
      marks << QRect(int(m.X), int(m.Y), int(m.W), int(m.H));
  for (const QRect& m : marks) {
    for (const QRect& w : inked.mid(0, sheet.Wheels.size()))
      if (m.translated(d).intersects(w))
        return QStringLiteral("a mark at (%1, %2) lies on a copy").arg(m.x()).arg(m.y());
    inked << m.translated(d).adjusted(-1, -1, 1, 1);
  }
  QImage allowed(page.size(), QImage::Format_Grayscale8);
  allowed.fill(0);
  {
    QPainter p(&allowed);
    for (const QRect& r : inked) p.fillRect(r, Qt::white);
  }
  for (int y = 0; y < page.height(); ++y) {
    const uchar* line = page.constScanLine(y);
    const uchar* ok = allowed.constScanLine(y);
    for (int x = 0; x < page.width(); ++x)
      if (line[x] < 128 && !ok[x])
        return QStringLiteral("ink at (%1, %2) outside the copies and marks").arg(x).arg(y);
  }
  if (sheet.MarksShown) {
    const QList<int> ticks = TickEdges(page, d, sheet.MetricBar);
    if (ticks.size() != 51) return QStringLiteral("the 50 mm bar has %1 ticks").arg(ticks.size());
    const int length = ticks.last() - ticks.first();
    if (barDots) *barDots = length;
    const double exact = 50.0 / 25.4 * dpi;
    if (std::abs(length - exact) > 1.0)
      return QStringLiteral("the 50 mm bar is %1 dots, not %2").arg(length).arg(exact);
    const QList<int> inch = TickEdges(page, d, sheet.InchBar);
    if (inch.size() != 21 || inch.last() - inch.first() != 2 * dpi)
      return QStringLiteral("the 2 inch bar is wrong (%1 ticks)").arg(inch.size());
  }
  return {};
}
