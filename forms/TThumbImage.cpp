/*
 * Callers draw into the image from Picture(), then Changed() has paintEvent copy it unscaled.
 */
#include "forms/TThumbImage.h"

#include <QPainter>

namespace {
constexpr int kThumbSide = 144;
}

TThumbImage::TThumbImage(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QImage& TThumbImage::Picture() {
  if (picture_.isNull()) {
    picture_ = QImage(kThumbSide, kThumbSide, QImage::Format_RGB32);
    picture_.fill(Qt::white);
  }
  return picture_;
}

void TThumbImage::Changed() { repaint(); }

void TThumbImage::paintEvent(QPaintEvent*) {
  // Tests picture_ directly, since calling Picture() here would create it and turn HasPicture()
  // true.
  if (picture_.isNull()) return;
  QPainter painter(this);
  painter.drawImage(0, 0, picture_);
}
