/*
 * Paints its text and a one-pixel underline in a colour picked by the hover state and the
 * palette's lightness, and turns a left-button release inside its bounds into activation. Entering
 * and leaving the widget flip the hover state, and only an actual flip repaints.
 */
#include "app/hyperlink.h"

#include <QMouseEvent>
#include <QPainter>

namespace tickwell {

Hyperlink::Hyperlink(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
}

void Hyperlink::setText(const QString& text) {
  text_ = text;
  update();
}

// Lightness runs from 0 to 255, so a window colour of lightness 40 counts as dark and one of 200
// as light.
bool Hyperlink::onDarkPalette() const { return palette().color(QPalette::Window).lightness() < 128; }

QColor Hyperlink::restColour() const {
  return onDarkPalette() ? palette().color(QPalette::WindowText) : QColor(0, 0, 0);
}

QColor Hyperlink::hoverColour() const { return onDarkPalette() ? QColor(255, 110, 110) : QColor(255, 0, 0); }

void Hyperlink::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor colour = hovered_ ? hoverColour() : restColour();
  const QFontMetrics metrics(font());
  painter.setPen(colour);
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text_);
  // The underline sits in the pixel row just below the text, as wide as the text.
  painter.fillRect(QRect(0, metrics.height(), metrics.horizontalAdvance(text_), 1), colour);
}

void Hyperlink::enterEvent(QEnterEvent*) { setHovered(true); }

void Hyperlink::leaveEvent(QEvent*) { setHovered(false); }

void Hyperlink::mouseReleaseEvent(QMouseEvent* event) {
  // The release must land inside the widget, so pressing here and dragging off before letting go
  // activates nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) activate();
}

void Hyperlink::setHovered(bool hovered) {
  if (hovered_ == hovered) return;
  hovered_ = hovered;
  update();
}

}  // namespace tickwell
