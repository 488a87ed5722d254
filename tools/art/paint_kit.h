// Drawing helpers shared by every picture: canvases, the key-colour cut-out,
// gradients, bevels and a repeatable noise source.
#pragma once

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRectF>

#include <cstdint>

class QPainter;

namespace art {

// An opaque 24-bit canvas filled with one colour.
QImage OpaqueCanvas(QSize size, const QColor& fill);
// A transparent canvas for pictures with an alpha channel.
QImage ClearCanvas(QSize size);

// Gives every pixel that the shape covers less than half the key colour, and
// nudges any covered pixel that happens to be of the key colour off it, so
// that the window's outline is exactly the shape.
void KeyOutside(QImage& image, const QPainterPath& shape);

// The shape less a band of the width along its edge.
QPainterPath Inset(const QPainterPath& shape, qreal width);

QLinearGradient Vertical(const QRectF& area, const QColor& top, const QColor& bottom);

// A raised surface: the fill gradient, a light top edge and a dark rim.
void RaisedSurface(QPainter& painter, const QPainterPath& shape, const QColor& top, const QColor& bottom,
                   const QColor& rim);
// A recess cut into the body around `shape`, `depth` pixels deep.
void Recess(QPainter& painter, const QPainterPath& shape, qreal depth);

// A soft glow of the colour, fading out over `radius` around the centre.
void Glow(QPainter& painter, const QPointF& centre, qreal radius, const QColor& colour);

// A repeatable pseudo-random source, so that every run draws the same pixels.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed) {}
  // Uniform in [0, 1).
  double Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) / double(1u << 24);
  }

 private:
  std::uint32_t state_;
};

// Adds a little grain (± amplitude per channel) to every opaque pixel.
void AddGrain(QImage& image, int amplitude, std::uint32_t seed);

// A box blur of the radius, run three times (close to a Gaussian).
QImage Blur(const QImage& image, int radius);

}  // namespace art
