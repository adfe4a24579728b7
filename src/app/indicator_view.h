#pragma once

#include <QImage>
#include <QWidget>

#include "assets/pictures/indicator_picture.h"

namespace tickwell {

// Shows one picture at its own size, opaque, with no border. It repaints inside every
// setPicture call because the loop never waits for Qt to paint. On a screen of a device pixel
// ratio of 1.5 or more it draws the picture's twice-as-dense version, if it has one, in the
// picture's own logical size.
class IndicatorView final : public QWidget {
  Q_OBJECT

 public:
  explicit IndicatorView(QWidget* parent);

  void setPicture(SharedPicture picture, SharedPicture highDensity = nullptr);
  const SharedPicture& picture() const { return picture_; }
  // Whether the picture on show is the twice-as-dense one.
  bool showsHighDensity() const { return !image_.isNull() && image_.devicePixelRatio() > 1; }

  // The twice-as-dense version serves where the screen is dense enough and it is exactly twice
  // the picture's size; otherwise the picture itself.
  static bool useHighDensity(const IndicatorPicture& picture, const IndicatorPicture* highDensity, qreal screenRatio);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SharedPicture picture_;
  SharedPicture highDensity_;
  QImage image_;
};

}  // namespace tickwell
