// The thumbnail: a 144 x 144 picture in the display's format, created white
// the first time something is drawn into it, shown at once on every change.
#pragma once

#include <QImage>
#include <QWidget>

class TThumbImage : public QWidget {
  Q_OBJECT

 public:
  explicit TThumbImage(QWidget* parent = nullptr);

  // The picture, created white (144 x 144, RGB32) on first use.
  QImage& Picture();
  bool HasPicture() const { return !picture_.isNull(); }
  // Call after drawing into Picture(): repaints at once.
  void Changed();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
};
