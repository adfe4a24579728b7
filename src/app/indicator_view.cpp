#include "app/indicator_view.h"

#include <QPainter>

namespace tickwell {

namespace {

constexpr qreal kHighDensityFrom = 1.5;

// Read as RGB32 the stored colours show as they are: alpha is never applied.
QImage imageOf(const IndicatorPicture& picture) {
  return QImage(picture.pixels.data(), picture.width, picture.height, picture.bytesPerRow(), QImage::Format_RGB32);
}

}  // namespace

IndicatorView::IndicatorView(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

bool IndicatorView::useHighDensity(const IndicatorPicture& picture, const IndicatorPicture* highDensity,
                                   qreal screenRatio) {
  return highDensity && screenRatio >= kHighDensityFrom && highDensity->width == 2 * picture.width &&
         highDensity->height == 2 * picture.height;
}

void IndicatorView::setPicture(SharedPicture picture, SharedPicture highDensity) {
  picture_ = std::move(picture);
  highDensity_ = std::move(highDensity);
  if (picture_) {
    if (useHighDensity(*picture_, highDensity_.get(), devicePixelRatioF())) {
      image_ = imageOf(*highDensity_);
      image_.setDevicePixelRatio(2);
    } else {
      image_ = imageOf(*picture_);
    }
    resize(picture_->width, picture_->height);
  } else {
    image_ = QImage();
  }
  // Without a picture the window's background shows through; with one, nothing is cleared
  // first, so the repeated repaints cannot flicker.
  setAttribute(Qt::WA_OpaquePaintEvent, picture_ != nullptr);
  repaint();
}

void IndicatorView::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, image_);
}

}  // namespace tickwell
