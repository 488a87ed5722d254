/*
 * Draws capitals as polylines on a 4 × 6 grid scaled to a cap height. LetteringWidth and
 * DrawLettering step with the same advance and space widths, so a measured width matches what gets
 * drawn. DrawEngraved measures first to centre the text, then draws it twice.
 */
#include "tools/art/stroke_font.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QVector>

namespace art {

namespace {

// Letters on a grid 4 units wide and 6 high; each is a list of strokes.
using Strokes = QVector<QPolygonF>;

QPolygonF Line(std::initializer_list<QPointF> points) { return QPolygonF(QVector<QPointF>(points)); }

// The table is built on the first call. value() gives an empty stroke list for any character not
// listed, so that character draws nothing but still takes up an advance.
const QHash<QChar, Strokes>& Letters() {
  static const QHash<QChar, Strokes> letters = {
      {'A', {Line({{0, 6}, {0, 1.5}, {1.5, 0}, {2.5, 0}, {4, 1.5}, {4, 6}}), Line({{0, 3.6}, {4, 3.6}})}},
      {'C', {Line({{4, 0}, {1.2, 0}, {0, 1.2}, {0, 4.8}, {1.2, 6}, {4, 6}})}},
      {'E', {Line({{4, 0}, {0, 0}, {0, 6}, {4, 6}}), Line({{0, 3}, {3, 3}})}},
      {'I', {Line({{2, 0}, {2, 6}}), Line({{1, 0}, {3, 0}}), Line({{1, 6}, {3, 6}})}},
      {'L', {Line({{0, 0}, {0, 6}, {4, 6}})}},
      {'M', {Line({{0, 6}, {0, 0}, {2, 3}, {4, 0}, {4, 6}})}},
      {'N', {Line({{0, 6}, {0, 0}, {4, 6}, {4, 0}})}},
      {'O', {Line({{1.2, 0}, {2.8, 0}, {4, 1.2}, {4, 4.8}, {2.8, 6}, {1.2, 6}, {0, 4.8}, {0, 1.2}, {1.2, 0}})}},
      {'P', {Line({{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2.3}, {3, 3.3}, {0, 3.3}})}},
      {'R', {Line({{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2.3}, {3, 3.3}, {0, 3.3}}), Line({{2, 3.3}, {4, 6}})}},
      {'S', {Line({{4, 0.8}, {3.2, 0}, {0.8, 0}, {0, 0.8}, {0, 2.2}, {0.8, 3}, {3.2, 3}, {4, 3.8}, {4, 5.2},
                   {3.2, 6}, {0.8, 6}, {0, 5.2}})}},
      {'T', {Line({{0, 0}, {4, 0}}), Line({{2, 0}, {2, 6}})}},
      {'U', {Line({{0, 0}, {0, 4.8}, {1.2, 6}, {2.8, 6}, {4, 4.8}, {4, 0}})}},
      {'V', {Line({{0, 0}, {2, 6}, {4, 0}})}},
      {'W', {Line({{0, 0}, {1, 6}, {2, 2.5}, {3, 6}, {4, 0}})}},
  };
  return letters;
}

// Each letter takes 4 units of width plus a 1.6-unit gap; a space takes 3.5 units.
constexpr qreal kAdvance = 5.6;  // units from one letter to the next
constexpr qreal kSpace = 3.5;

}  // namespace

qreal LetteringWidth(const QString& text, qreal capHeight) {
  const qreal unit = capHeight / 6;
  qreal width = 0;
  for (QChar c : text) width += (c == ' ' ? kSpace : kAdvance) * unit;
  // The gap after the last letter is taken off. Example: "REC" at cap height 6 has a unit of 1, so
  // 3 × 5.6 = 16.8, less 1.6, gives 15.2 px.
  return width - (kAdvance - 4) * unit;
}

void DrawLettering(QPainter& painter, const QString& text, QPointF topLeft, qreal capHeight, const QColor& colour) {
  const qreal unit = capHeight / 6;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // The pen width grows with the cap height but never drops under 1 px. Round caps and joins
  // soften the stroke ends and corners.
  painter.setPen(QPen(colour, qMax(1.0, capHeight / 6.5), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  qreal x = topLeft.x();
  for (QChar c : text) {
    if (c == ' ') {
      x += kSpace * unit;
      continue;
    }
    // Lower-case letters are looked up as capitals.
    for (const QPolygonF& stroke : Letters().value(c.toUpper())) {
      QPolygonF placed;
      for (const QPointF& p : stroke) placed << QPointF(x + p.x() * unit, topLeft.y() + p.y() * unit);
      painter.drawPolyline(placed);
    }
    x += kAdvance * unit;
  }
  painter.restore();
}

void DrawEngraved(QPainter& painter, const QString& text, QPointF centre, qreal capHeight, const QColor& light,
                  const QColor& dark) {
  const QPointF topLeft(centre.x() - LetteringWidth(text, capHeight) / 2, centre.y() - capHeight / 2);
  // The dark copy, 1 px lower, is drawn first and the light one on top, so only a dark line shows
  // beneath the letters.
  DrawLettering(painter, text, topLeft + QPointF(0, 1), capHeight, dark);
  DrawLettering(painter, text, topLeft, capHeight, light);
}

}  // namespace art
