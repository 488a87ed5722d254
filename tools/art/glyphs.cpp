/*
 * Builds each symbol as one filled QPainterPath drawn in a unit square, so a single shape can be
 * filled in any colour. Lines and arcs are turned into outlines with round caps and joins, then
 * united with filled polygons, circles and ellipses. UnitGlyph holds the recipe for each glyph.
 * GlyphPath simplifies that union and maps the unit square onto the caller's box, so a box that is
 * not square stretches the symbol.
 */
#include "tools/art/glyphs.h"

#include <QPainterPathStroker>
#include <QPolygonF>
#include <QTransform>

#include <cmath>

namespace art {

namespace {

// Shapes are drawn in a unit square and then placed in the box.
QPainterPath Stroked(const QPainterPath& path, qreal width) {
  // Turns a centre line into a filled band `width` wide so that lines and arcs can be united with
  // filled shapes; round caps and joins keep the ends and corners soft.
  QPainterPathStroker stroker;
  stroker.setWidth(width);
  stroker.setCapStyle(Qt::RoundCap);
  stroker.setJoinStyle(Qt::RoundJoin);
  return stroker.createStroke(path);
}

// Closing the subpath makes the last point join the first, so the polygon fills as one area.
QPainterPath Polygon(std::initializer_list<QPointF> points) {
  QPainterPath path;
  path.addPolygon(QPolygonF(QVector<QPointF>(points)));
  path.closeSubpath();
  return path;
}

QPainterPath Segment(QPointF from, QPointF to) {
  QPainterPath path(from);
  path.lineTo(to);
  return path;
}

QPainterPath Circle(QPointF centre, qreal radius) {
  QPainterPath path;
  path.addEllipse(centre, radius, radius);
  return path;
}

// An arc around the centre: angles in degrees, counter-clockwise from 3 o'clock.
QPainterPath Arc(QPointF centre, qreal radius, qreal start, qreal sweep) {
  // The circle's bounding square, which Qt's arc calls take instead of a centre and radius.
  const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
  QPainterPath path;
  // arcMoveTo starts the path at the arc's first point, so the stroke holds only the arc and no
  // line from the origin.
  path.arcMoveTo(box, start);
  path.arcTo(box, start, sweep);
  return path;
}

QPainterPath Speaker() {
  // The speaker cone: a box on the left opening to a mouth at x 0.48 that spans y 0.17 to 0.83;
  // callers centre waves or a cross on that mouth.
  return Polygon({{0.08, 0.37}, {0.26, 0.37}, {0.48, 0.17}, {0.48, 0.83}, {0.26, 0.63}, {0.08, 0.63}});
}

QPainterPath WavesAround(QPointF centre, qreal inner, qreal outer, qreal facing, qreal width) {
  // Two concentric arcs, each 84 degrees wide and centred on `facing`; for example facing 0 spans
  // -42 to 42 degrees and points right, while 180 points left.
  return Stroked(Arc(centre, inner, facing - 42, 84), width).united(Stroked(Arc(centre, outer, facing - 42, 84), width));
}

QPainterPath Cross(QRectF area, qreal width) {
  return Stroked(Segment(area.topLeft(), area.bottomRight()), width)
      .united(Stroked(Segment(area.topRight(), area.bottomLeft()), width));
}

QPainterPath Gear() {
  // A disc of radius 0.31 with eight teeth, one every 45 degrees; the centre hole is cut only
  // after every tooth is united, so no tooth can fill it.
  QPainterPath gear = Circle({0.5, 0.5}, 0.31);
  for (int tooth = 0; tooth < 8; ++tooth) {
    QPainterPath block;
    // The tooth is drawn once, standing at twelve o'clock from y 0.06 to 0.26, and then rotated
    // into place.
    block.addRoundedRect(QRectF(0.43, 0.06, 0.14, 0.2), 0.03, 0.03);
    QTransform turn;
    // Moving the centre to the origin, rotating and moving back turns the tooth about (0.5, 0.5)
    // instead of about the corner.
    turn.translate(0.5, 0.5);
    turn.rotate(tooth * 45);
    turn.translate(-0.5, -0.5);
    gear = gear.united(turn.map(block));
  }
  return gear.subtracted(Circle({0.5, 0.5}, 0.12));
}

QPainterPath Star(QPointF centre, qreal outer, qreal inner) {
  QPolygonF points;
  // Ten points alternate between outer and inner radius, 36 degrees apart, giving five tips. Since
  // y grows downward, -π/2 is straight up: for Glyph::Star the first tip lands at (0.5, 0.54 -
  // 0.46) = (0.5, 0.08).
  for (int i = 0; i < 10; ++i) {
    const qreal angle = -M_PI / 2 + i * M_PI / 5;
    const qreal radius = i % 2 ? inner : outer;
    points << QPointF(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
  }
  QPainterPath path;
  path.addPolygon(points);
  path.closeSubpath();
  return path;
}

QPainterPath UnitGlyph(Glyph glyph) {
  switch (glyph) {
    case Glyph::Power:
      // The ring starts at 120 degrees and sweeps 300, ending at 60, which leaves a 60-degree gap
      // centred on twelve o'clock for the stem to pass through.
      return Stroked(Arc({0.5, 0.55}, 0.33, 120, 300), 0.12)
          .united(Stroked(Segment({0.5, 0.1}, {0.5, 0.5}), 0.12));
    case Glyph::Record:
      return Circle({0.5, 0.5}, 0.3);
    case Glyph::Capture: {
      // An open-topped tray, stroked, with the arrow's shaft and head pointing down into it.
      QPainterPath tray(QPointF(0.14, 0.6));
      tray.lineTo(0.14, 0.86);
      tray.lineTo(0.86, 0.86);
      tray.lineTo(0.86, 0.6);
      return Stroked(Segment({0.5, 0.1}, {0.5, 0.5}), 0.12)
          .united(Polygon({{0.27, 0.42}, {0.73, 0.42}, {0.5, 0.68}}))
          .united(Stroked(tray, 0.1));
    }
    case Glyph::Speaker:
      // The waves are centred on the cone's mouth and face right.
      return Speaker().united(WavesAround({0.48, 0.5}, 0.18, 0.33, 0, 0.085));
    case Glyph::SpeakerMuted:
      // A cross to the right of the cone takes the place of the waves.
      return Speaker().united(Cross(QRectF(0.62, 0.36, 0.26, 0.28), 0.09));
    case Glyph::Plus:
      return Stroked(Segment({0.2, 0.5}, {0.8, 0.5}), 0.16).united(Stroked(Segment({0.5, 0.2}, {0.5, 0.8}), 0.16));
    case Glyph::Minus:
      return Stroked(Segment({0.2, 0.5}, {0.8, 0.5}), 0.16);
    case Glyph::Tower:
      // Two legs spread from the apex with a crossbar. The mast head at (0.5, 0.3) carries waves
      // facing both right and left.
      return Stroked(Segment({0.5, 0.38}, {0.32, 0.92}), 0.09)
          .united(Stroked(Segment({0.5, 0.38}, {0.68, 0.92}), 0.09))
          .united(Stroked(Segment({0.39, 0.72}, {0.61, 0.72}), 0.08))
          .united(Circle({0.5, 0.3}, 0.085))
          .united(WavesAround({0.5, 0.3}, 0.18, 0.32, 0, 0.075))
          .united(WavesAround({0.5, 0.3}, 0.18, 0.32, 180, 0.075));
    case Glyph::Gear:
      return Gear();
    case Glyph::Previous:
      // A bar at the left followed by two triangles pointing left; Next mirrors it about x 0.5.
      return Stroked(Segment({0.16, 0.26}, {0.16, 0.74}), 0.1)
          .united(Polygon({{0.55, 0.24}, {0.55, 0.76}, {0.22, 0.5}}))
          .united(Polygon({{0.88, 0.24}, {0.88, 0.76}, {0.55, 0.5}}));
    case Glyph::Next:
      return Stroked(Segment({0.84, 0.26}, {0.84, 0.74}), 0.1)
          .united(Polygon({{0.45, 0.24}, {0.45, 0.76}, {0.78, 0.5}}))
          .united(Polygon({{0.12, 0.24}, {0.12, 0.76}, {0.45, 0.5}}));
    case Glyph::History:
      // A negative sweep runs clockwise, from 160 degrees round to -140. The arrowhead sits at the
      // arc's start on the left, and two hands run from the centre like a clock.
      return Stroked(Arc({0.54, 0.52}, 0.32, 160, -300), 0.1)
          .united(Polygon({{0.06, 0.36}, {0.34, 0.4}, {0.16, 0.62}}))
          .united(Stroked(Segment({0.54, 0.52}, {0.54, 0.32}), 0.085))
          .united(Stroked(Segment({0.54, 0.52}, {0.68, 0.6}), 0.085));
    case Glyph::Live:
      return Circle({0.5, 0.5}, 0.1)
          .united(WavesAround({0.5, 0.5}, 0.22, 0.38, 0, 0.085))
          .united(WavesAround({0.5, 0.5}, 0.22, 0.38, 180, 0.085));
    case Glyph::Minimize:
      return Stroked(Segment({0.26, 0.66}, {0.74, 0.66}), 0.16);
    case Glyph::Close:
      return Cross(QRectF(0.28, 0.28, 0.44, 0.44), 0.15);
    case Glyph::Note: {
      QPainterPath head;
      // The head is built around the origin so that the -22 degree turn tilts it about its own
      // centre. Qt's map rotates first and then moves it to (0.36, 0.74).
      head.addEllipse(QPointF(0.0, 0.0), 0.16, 0.115);
      QTransform tilt;
      tilt.translate(0.36, 0.74);
      tilt.rotate(-22);
      QPainterPath flag(QPointF(0.5, 0.14));
      flag.cubicTo(QPointF(0.56, 0.3), QPointF(0.8, 0.3), QPointF(0.74, 0.56));
      return tilt.map(head)
          .united(Stroked(Segment({0.5, 0.72}, {0.5, 0.14}), 0.085))
          .united(Stroked(flag, 0.085));
    }
    case Glyph::Star:
      return Star({0.5, 0.54}, 0.46, 0.19);
    case Glyph::Play:
      return Polygon({{0.28, 0.18}, {0.28, 0.82}, {0.82, 0.5}});
    case Glyph::Person: {
      // Head and shoulders: a circle over the top of an ellipse.
      QPainterPath shoulders;
      shoulders.addEllipse(QRectF(0.12, 0.58, 0.76, 0.72));
      QPainterPath cut;
      // The shoulders ellipse reaches down to y 1.3; intersecting it with this rectangle cuts it
      // flat at y 0.92, inside the box.
      cut.addRect(QRectF(0, 0, 1, 0.92));
      return Circle({0.5, 0.32}, 0.19).united(shoulders.intersected(cut));
    }
    case Glyph::Ribbon:
      return Polygon({{0.28, 0.1}, {0.72, 0.1}, {0.72, 0.9}, {0.5, 0.7}, {0.28, 0.9}});
    case Glyph::Disc:
      return Stroked(Circle({0.5, 0.5}, 0.36), 0.1).united(Circle({0.5, 0.5}, 0.14));
    case Glyph::Cross:
      return Cross(QRectF(0.22, 0.22, 0.56, 0.56), 0.16);
  }
  // Reached only for a value outside the listed cases, which gets an empty path.
  return QPainterPath();
}

}  // namespace

// Maps unit point (u, v) to (box.x + u·width, box.y + v·height). For example, with box (10, 20,
// 40, 40) the centre (0.5, 0.5) lands at (30, 40).
QPainterPath GlyphPath(Glyph glyph, const QRectF& box) {
  QTransform place;
  place.translate(box.x(), box.y());
  place.scale(box.width(), box.height());
  // simplified() merges the overlapping pieces of the union into plain outlines before they are
  // placed.
  return place.map(UnitGlyph(glyph).simplified());
}

}  // namespace art
