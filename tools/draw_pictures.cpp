// Draws the program's icon (packaging/icons) and the two speaker pictures (data/).
// Usage: draw_pictures REPOSITORY_ROOT
#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <vector>

#include "app/product.h"

namespace {

// The Fusion style's window colour: pixels around the speaker show it, since the picture is drawn opaque.
const QColor kFaceColour(239, 239, 239);

// The metronome of the icon, designed on a 256 x 256 canvas: one description drawn into the
// PNG sizes and written out as the scalable SVG.
struct Stroke {
  // Shared by the painter and the SVG writer; the colour is ignored when the width is 0.
  QColor colour;
  double width = 0;  // 0: none
};

// Which members count depends on kind: Polygon uses every point, Rect and Line the first two, and
// Circle the first point plus radius.
struct Part {
  enum class Kind { Polygon, Rect, Line, Circle } kind;
  std::vector<QPointF> points;  // the corners; a rectangle's and a line's two ends; a circle's centre
  double radius = 0;
  QColor fill;  // invalid: none
  Stroke stroke;
};

// Built once on first call. Parts are painted in list order, so later ones cover earlier ones: the
// line over the plate and the weight over the line. The SVG keeps the same order.
const std::vector<Part>& metronome() {
  static const std::vector<Part> parts = {
      {Part::Kind::Polygon, {{96, 20}, {160, 20}, {212, 236}, {44, 236}}, 0, QColor(176, 98, 44), {QColor(74, 38, 16), 8}},
      {Part::Kind::Rect, {{70, 176}, {186, 220}}, 0, QColor(245, 226, 190), {}},  // the base plate under the pendulum
      {Part::Kind::Line, {{128, 200}, {170, 44}}, 0, QColor(), {QColor(40, 40, 40), 12}},
      {Part::Kind::Circle, {{156, 96}}, 18, QColor(212, 175, 55), {}},  // the sliding weight
  };
  return parts;
}

void drawMetronome(QPainter& p) {
  for (const Part& part : metronome()) {
    // A QPen of width 0 would still draw a one-pixel cosmetic line, so width 0 maps to NoPen.
    p.setPen(part.stroke.width > 0 ? QPen(part.stroke.colour, part.stroke.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)
                                   : QPen(Qt::NoPen));
    // An invalid fill, the default QColor as on the Line, maps to no brush so the shape stays
    // hollow.
    p.setBrush(part.fill.isValid() ? QBrush(part.fill) : QBrush(Qt::NoBrush));
    switch (part.kind) {
      case Part::Kind::Polygon: p.drawPolygon(part.points.data(), static_cast<int>(part.points.size())); break;
      // The two points are opposite corners: (70,176) and (186,220) give a 116 x 44 rectangle.
      case Part::Kind::Rect: p.drawRect(QRectF(part.points[0], part.points[1])); break;
      case Part::Kind::Line: p.drawLine(part.points[0], part.points[1]); break;
      case Part::Kind::Circle: p.drawEllipse(part.points[0], part.radius, part.radius); break;
    }
  }
}

// Writes the same parts as SVG elements in a 256 x 256 viewBox, so the scalable icon matches the
// PNGs without any conversion of coordinates.
QString svgMetronome() {
  QString svg = QStringLiteral(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n");
  for (const Part& part : metronome()) {
    // QColor::name gives "#rrggbb", dropping any alpha.
    const QString fill = part.fill.isValid() ? part.fill.name() : QStringLiteral("none");
    const QString stroke = part.stroke.width > 0
                               ? QStringLiteral(" stroke=\"%1\" stroke-width=\"%2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"")
                                     .arg(part.stroke.colour.name())
                                     .arg(part.stroke.width)
                               : QString();
    const auto& pt = part.points;
    switch (part.kind) {
      case Part::Kind::Polygon: {
        QStringList corners;
        // The corners become "96,20 160,20 212,236 44,236" for the body.
        for (const QPointF& c : pt) corners << QStringLiteral("%1,%2").arg(c.x()).arg(c.y());
        svg += QStringLiteral("  <polygon points=\"%1\" fill=\"%2\"%3/>\n").arg(corners.join(' '), fill, stroke);
        break;
      }
      case Part::Kind::Rect:
        // SVG wants a width and height, taken from the two corners: 186-70 = 116 and 220-176 = 44.
        svg += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"%6/>\n")
                   .arg(pt[0].x()).arg(pt[0].y()).arg(pt[1].x() - pt[0].x()).arg(pt[1].y() - pt[0].y()).arg(fill, stroke);
        break;
      // A line has no interior, so no fill attribute is written.
      case Part::Kind::Line:
        svg += QStringLiteral("  <line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\"%5/>\n")
                   .arg(pt[0].x()).arg(pt[0].y()).arg(pt[1].x()).arg(pt[1].y()).arg(stroke);
        break;
      case Part::Kind::Circle:
        svg += QStringLiteral("  <circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\"%5/>\n")
                   .arg(pt[0].x()).arg(pt[0].y()).arg(part.radius).arg(fill, stroke);
        break;
    }
  }
  return svg + QStringLiteral("</svg>\n");
}

QImage icon(int size) {
  // Transparent ARGB so only the metronome itself is opaque in the icon.
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Maps the 256-unit design onto `size` pixels; size 64 gives a factor of 0.25.
  p.scale(size / 256.0, size / 256.0);
  drawMetronome(p);
  return image;
}

// Designed on a 32 x 32 canvas; `scale` 2 draws the version for screens of twice the density.
QImage speaker(bool sounding, int scale) {
  QImage image(32 * scale, 32 * scale, QImage::Format_RGB32);
  image.fill(kFaceColour);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(scale, scale);

  const QColor body = sounding ? QColor(30, 30, 30) : QColor(110, 110, 110);
  // A rectangle from x 3 to 9, y 11 to 21, joined to a cone flaring out to x 17 between y 4 and y
  // 28.
  QPainterPath cone;
  cone.moveTo(3, 11);
  cone.lineTo(9, 11);
  cone.lineTo(17, 4);
  cone.lineTo(17, 28);
  cone.lineTo(9, 21);
  cone.lineTo(3, 21);
  cone.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(body);
  p.drawPath(cone);

  if (sounding) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 128, 60), 2.2, Qt::SolidLine, Qt::RoundCap));
    for (const int radius : {5, 9, 13}) {
      // Angles are in sixteenths of a degree: each arc runs from 50 degrees below to 50 degrees
      // above horizontal, right of the centre (17,16); radius 13 uses the box (4,3,26,26).
      p.drawArc(QRectF(17 - radius, 16 - radius, 2 * radius, 2 * radius), -50 * 16, 100 * 16);
    }
  } else {
    // The muted picture shows a cross spanning x 21 to 29 and y 12 to 20, in the body's grey.
    p.setPen(QPen(QColor(110, 110, 110), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(21, 12), QPointF(29, 20));
    p.drawLine(QPointF(29, 12), QPointF(21, 20));
  }
  return image;
}

bool save(const QImage& image, const QString& path) {
  // On failure the path is reported and false returned, so main still draws the remaining
  // pictures.
  if (image.save(path, "PNG")) return true;
  std::fprintf(stderr, "draw_pictures: cannot write %s\n", qPrintable(path));
  return false;
}

bool saveText(const QString& text, const QString& path) {
  QFile file(path);
  // QIODevice::write returns -1 on error.
  if (file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0) return true;
  std::fprintf(stderr, "draw_pictures: cannot write %s\n", qPrintable(path));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // A wrong argument count exits with 2, apart from the 1 that means a write failed.
  if (argc != 2) {
    std::fprintf(stderr, "usage: draw_pictures REPOSITORY_ROOT\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  // The root path is decoded in the local 8-bit encoding.
  const QString root = QString::fromLocal8Bit(argv[1]);
  bool ok = true;
  for (const int size : tickwell::kIconSizes) {
    // &= keeps going after a failure so every file is attempted; `ok` ends false if any one fails.
    ok &= save(icon(size), QStringLiteral("%1/packaging/icons/tickwell-%2.png").arg(root).arg(size));
  }
  ok &= saveText(svgMetronome(), root + QStringLiteral("/packaging/icons/tickwell.svg"));
  ok &= save(speaker(true, 1), root + QStringLiteral("/data/speakeron.png"));
  ok &= save(speaker(false, 1), root + QStringLiteral("/data/speakeroff.png"));
  ok &= save(speaker(true, 2), root + QStringLiteral("/data/speakeron@2x.png"));
  ok &= save(speaker(false, 2), root + QStringLiteral("/data/speakeroff@2x.png"));
  return ok ? 0 : 1;
}
