/*
 * Implements the shared drawing helpers. These cover canvases, the key-colour cut-out, insets,
 * bevelled and recessed surfaces, glows, grain and blur. The painter helpers save and restore the
 * painter, so the caller's pen, brush, hints and clip are unchanged afterwards. Grain, the key
 * cut-out and the blur passes read 32-bit pixels straight from scan lines. The grain comes from
 * Noise with a caller-given seed, so the same seed gives the same pixels on every run.
 */
#include "tools/art/paint_kit.h"

#include "tools/art/palette.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

namespace art {

QImage OpaqueCanvas(QSize size, const QColor& fill) {
  // RGB32 has no alpha channel, so every pixel is opaque.
  QImage image(size, QImage::Format_RGB32);
  image.fill(fill);
  return image;
}

QImage ClearCanvas(QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

void KeyOutside(QImage& image, const QPainterPath& shape) {
  // An antialiased mask of the shape: 0 outside, 255 fully inside and partial values along the
  // edge.
  QImage coverage(image.size(), QImage::Format_Grayscale8);
  coverage.fill(0);
  {
    QPainter painter(&coverage);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, Qt::white);
  }
  const QRgb key = kKey.rgb();
  const QRgb nearKey = qRgb(254, 0, 0);
  // The image's scan lines are read as QRgb, so it must hold 32 bits per pixel.
  for (int y = 0; y < image.height(); ++y) {
    const uchar* covered = coverage.constScanLine(y);
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // Half coverage is the cut: an edge pixel at 128 or more stays; anything less becomes key.
      if (covered[x] < 128) {
        row[x] = key;
      } else if ((row[x] | 0xFF000000u) == key) {
        row[x] = nearKey;
      }
    }
  }
}

QPainterPath Inset(const QPainterPath& shape, qreal width) {
  // The stroke is 2·width wide and centred on the edge, so half of it lies inside. Subtracting it
  // shrinks the shape by `width` on every side.
  QPainterPathStroker stroker;
  stroker.setWidth(2 * width);
  return shape.subtracted(stroker.createStroke(shape));
}

QLinearGradient Vertical(const QRectF& area, const QColor& top, const QColor& bottom) {
  QLinearGradient gradient(area.topLeft(), area.bottomLeft());
  gradient.setColorAt(0, top);
  gradient.setColorAt(1, bottom);
  return gradient;
}

void RaisedSurface(QPainter& painter, const QPainterPath& shape, const QColor& top, const QColor& bottom,
                   const QColor& rim) {
  // The gradients span the shape's bounding box, so the top colour starts exactly at its upper
  // edge.
  const QRectF area = shape.boundingRect();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // The whole shape is filled with the rim colour first; the face inset by 1.2 leaves that rim
  // showing as a thin border.
  painter.fillPath(shape, rim);
  // The face sits just inside the rim; its upper edge catches the light.
  const QPainterPath face = Inset(shape, 1.2);
  painter.fillPath(face, Vertical(area, top, bottom));
  // The shine fades from white to nothing halfway down, so only the upper part of the edge catches
  // light.
  QLinearGradient shine(area.topLeft(), area.bottomLeft());
  shine.setColorAt(0, QColor(255, 255, 255, 170));
  shine.setColorAt(0.5, QColor(255, 255, 255, 0));
  // Clipping to the face hides the outer half of the 1.6 stroke, keeping the highlight inside the
  // rim. restore() lifts the clip.
  painter.setClipPath(face);
  painter.setPen(QPen(QBrush(shine), 1.6));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(face);
  painter.restore();
}

void Recess(QPainter& painter, const QPainterPath& shape, qreal depth) {
  // The gradient box grows by `depth` so it covers the band that reaches outside the shape.
  const QRectF area = shape.boundingRect().adjusted(-depth, -depth, depth, depth);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPathStroker stroker;
  stroker.setWidth(depth * 2);
  stroker.setJoinStyle(Qt::RoundJoin);
  // The well is the shape plus a band `depth` wide outside it; round joins keep its corners
  // curved.
  const QPainterPath well = stroker.createStroke(shape).united(shape);
  // Dark at the top where the edge shades the well, lit at the bottom lip.
  painter.fillPath(well, Vertical(area, kBodyRim, kBodyHighlight.darker(170)));
  painter.restore();
}

void Glow(QPainter& painter, const QPointF& centre, qreal radius, const QColor& colour) {
  QRadialGradient gradient(centre, radius);
  QColor inner = colour;
  // Alpha falls from 150 at the centre to 0 at `radius`.
  inner.setAlpha(150);
  QColor outer = colour;
  outer.setAlpha(0);
  gradient.setColorAt(0, inner);
  gradient.setColorAt(1, outer);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(gradient);
  painter.drawEllipse(centre, radius, radius);
  painter.restore();
}

void AddGrain(QImage& image, int amplitude, std::uint32_t seed) {
  Noise noise(seed);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // Next() is in [0, 1), so the product floors to 0 … 2·amplitude; subtracting gives an
      // integer in [-amplitude, amplitude]. For amplitude 2 that is -2 … 2.
      const int delta = int(noise.Next() * (2 * amplitude + 1)) - amplitude;
      const QRgb p = row[x];
      // The same delta is added to all three channels and clamped to 0–255; alpha is kept.
      row[x] = qRgba(std::clamp(qRed(p) + delta, 0, 255), std::clamp(qGreen(p) + delta, 0, 255),
                     std::clamp(qBlue(p) + delta, 0, 255), qAlpha(p));
    }
  }
}

namespace {

// One pass of a box blur along rows (horizontal) of a 32-bit image.
QImage BoxPass(const QImage& source, int radius) {
  QImage result(source.size(), QImage::Format_RGB32);
  const int width = source.width();
  for (int y = 0; y < source.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < width; ++x) {
      int r = 0, g = 0, b = 0, n = 0;
      // The window is cut at the row's ends and n counts only the pixels inside it. For radius 2
      // at x 0, k runs 0 to 2 and n is 3.
      for (int k = std::max(0, x - radius); k <= std::min(width - 1, x + radius); ++k, ++n) {
        r += qRed(in[k]);
        g += qGreen(in[k]);
        b += qBlue(in[k]);
      }
      // Alpha is dropped, since the result is RGB32.
      out[x] = qRgb(r / n, g / n, b / n);
    }
  }
  return result;
}

QImage Transposed(const QImage& image) {
  // Rows become columns, so a row pass on the transposed image blurs vertically.
  QImage result(image.height(), image.width(), QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) result.setPixel(y, x, row[x]);
  }
  return result;
}

}  // namespace

QImage Blur(const QImage& image, int radius) {
  // The result is opaque RGB32, with any alpha discarded.
  QImage result = image.convertToFormat(QImage::Format_RGB32);
  for (int pass = 0; pass < 3; ++pass) {
    // Each pass blurs rows, transposes, blurs rows again (the original columns) and transposes
    // back, so both directions are blurred and the image keeps its orientation.
    result = Transposed(BoxPass(Transposed(BoxPass(result, radius)), radius));
  }
  return result;
}

}  // namespace art
