#pragma once

#include <QColor>
#include <QWidget>

namespace tickwell {

// Underlined text, black at rest and red under the pointer, that reports each release of the
// left button over it. It never takes the focus. On a dark palette, where black would not read,
// it takes the palette's text colour and a lighter red.
class Hyperlink final : public QWidget {
  Q_OBJECT

 public:
  Hyperlink(const QString& text, QWidget* parent);

  QString text() const { return text_; }
  void setText(const QString& text);
  bool isHovered() const { return hovered_; }
  QColor restColour() const;
  QColor hoverColour() const;

  // What a click does; also the press action a screen reader offers.
  void activate() { emit activated(); }

 signals:
  void activated();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool onDarkPalette() const;
  void setHovered(bool hovered);

  QString text_;
  bool hovered_ = false;
};

}  // namespace tickwell
