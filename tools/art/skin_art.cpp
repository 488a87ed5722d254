// The main skin and the face panel: an indigo body with a crest carrying the
// name, a periwinkle glass face in a bezel, wells for the buttons, engraved
// captions and two speaker grilles. The button pictures are drawn over the
// finished body.
#include "tools/art/art_set.h"
#include "tools/art/button_art.h"
#include "tools/art/layout.h"
#include "tools/art/paint_kit.h"
#include "tools/art/palette.h"
#include "tools/art/stroke_font.h"

#include <QPainter>

namespace art {

namespace {

void DrawBody(QPainter& painter) {
  const QPainterPath body = BodyOutline();
  const QRectF area = body.boundingRect();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(body, kBodyRim);
  const QPainterPath shell = Inset(body, 1.5);
  painter.fillPath(shell, Vertical(area, kBodyTop, kBodyBottom));
  // Fine brushed lines across the shell.
  painter.save();
  // The clip keeps the full-width brushed lines and the 2 px edge stroke inside the shell.
  // restore() at the end drops the clip before the groove is drawn.
  painter.setClipPath(shell);
  // A fixed seed, so every run draws the same brushed pattern.
  Noise noise(7);
  for (int y = 0; y < area.bottom(); ++y) {
    // One faint white line per pixel row, its alpha raised by a noisy amount. It is drawn at y +
    // 0.5 so that it covers a single pixel row instead of being smeared over two.
    painter.setPen(QColor(255, 255, 255, 4 + int(noise.Next() * 9)));
    painter.drawLine(QPointF(area.left(), y + 0.5), QPointF(area.right(), y + 0.5));
  }
  // Light along the upper edge, shade along the lower.
  QLinearGradient edge(area.topLeft(), area.bottomLeft());
  // The stroke's colour changes with height: the highlight at the top, fading to clear a quarter
  // of the way down, clear until 0.8, then darkening toward the bottom.
  edge.setColorAt(0, QColor(kBodyHighlight.red(), kBodyHighlight.green(), kBodyHighlight.blue(), 200));
  edge.setColorAt(0.25, QColor(255, 255, 255, 0));
  edge.setColorAt(0.8, QColor(0, 0, 0, 0));
  edge.setColorAt(1, QColor(0, 0, 0, 120));
  painter.setPen(QPen(QBrush(edge), 2));
  painter.drawPath(shell);
  painter.restore();
  // A groove a little inside the edge, as if the shell were two parts.
  const QPainterPath inner = Inset(shell, 8);
  painter.setPen(QPen(QColor(0, 0, 0, 90), 1));
  painter.drawPath(inner);
  // A faint light copy one pixel below the dark line makes the groove read as cut in rather than
  // raised.
  painter.setPen(QPen(QColor(255, 255, 255, 28), 1));
  painter.drawPath(inner.translated(0, 1));
}

// Holes on a 6 px grid, starting 3 px inside the area and stopping short of the last 2 px. Each
// hole is a faint light disc 0.8 px lower under a rim-coloured disc, which gives it a lit lower
// lip. Example: x from 22 with width 66 gives columns at 25, 31, … 85, eleven in all.
void DrawGrille(QPainter& painter, const QRectF& area) {
  painter.setRenderHint(QPainter::Antialiasing);
  for (qreal y = area.top() + 3; y < area.bottom() - 2; y += 6) {
    for (qreal x = area.left() + 3; x < area.right() - 2; x += 6) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(255, 255, 255, 36));
      painter.drawEllipse(QPointF(x, y + 0.8), 1.7, 1.7);
      painter.setBrush(kBodyRim);
      painter.drawEllipse(QPointF(x, y), 1.7, 1.7);
    }
  }
}

void DrawFace(QPainter& painter) {
  const QPainterPath face = FaceOutline();
  const QRectF area = face.boundingRect();
  // Recess runs before the glass fill, so the glass drawn next lies over it.
  Recess(painter, face, 4);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(face, Vertical(area, kGlassTop, kGlassBottom));
  painter.save();
  painter.setClipPath(face);
  // Gloss across the upper glass.
  QPainterPath gloss;
  // The gloss band has a lower edge that curves from 24 px down on the right to 52 px on the left.
  // Its gradient spans those 52 px, from half-opaque white to nearly clear.
  gloss.moveTo(area.left(), area.top());
  gloss.lineTo(area.right(), area.top());
  gloss.lineTo(area.right(), area.top() + 24);
  gloss.cubicTo(QPointF(area.center().x() + 40, area.top() + 44), QPointF(area.center().x() - 60, area.top() + 30),
                QPointF(area.left(), area.top() + 52));
  gloss.closeSubpath();
  painter.fillPath(gloss, Vertical(QRectF(area.topLeft(), QSizeF(area.width(), 52)), QColor(255, 255, 255, 120),
                                   QColor(255, 255, 255, 10)));
  // The header rule under the station line.
  painter.setPen(QPen(kGlassFaint, 1));
  // A faint blue line over a light one at fixed canvas heights. The half-pixel offsets make each
  // line cover one pixel row.
  painter.drawLine(QPointF(area.left() + 10, 80.5), QPointF(area.right() - 10, 80.5));
  painter.setPen(QPen(QColor(255, 255, 255, 160), 1));
  painter.drawLine(QPointF(area.left() + 10, 81.5), QPointF(area.right() - 10, 81.5));
  // A tuning scale along the bottom of the glass, as on a radio dial.
  const qreal baseline = 212.5;
  painter.setPen(QPen(kGlassFaint, 1));
  painter.drawLine(QPointF(area.left() + 14, baseline), QPointF(area.right() - 14, baseline));
  for (int i = 0; i <= 48; ++i) {
    // The scale has 48 intervals between 14 px insets, so 49 ticks. Every 8th tick is 8 px tall,
    // any other 4th tick is 5 px, and the rest are 3 px. Example: i = 12 gives 5 px and i = 16
    // gives 8 px.
    const qreal x = area.left() + 14 + i * (area.width() - 28) / 48.0;
    const qreal tall = i % 8 == 0 ? 8 : (i % 4 == 0 ? 5 : 3);
    painter.drawLine(QPointF(x, baseline), QPointF(x, baseline - tall));
  }
  painter.setPen(QPen(QColor(255, 84, 96, 200), 1.4));
  // The needle stands on tick 29 and reaches from 3 px below the baseline to 14 px above it.
  const qreal needle = area.left() + 14 + 29 * (area.width() - 28) / 48.0;
  painter.drawLine(QPointF(needle, baseline + 3), QPointF(needle, baseline - 14));
  painter.restore();
  // Glass edge: a fine dark line inside the bezel.
  painter.setPen(QPen(QColor(20, 26, 70, 140), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(face);
}

void DrawWells(QPainter& painter) {
  for (const ButtonSpec& button : MainButtons()) {
    // Bare buttons get no well. Bars get a shallow recess of 1 and other shapes 2.5. The outline
    // is relative to the button, so it is moved to the button's top-left corner first.
    if (button.shape == ButtonShape::Bare) continue;
    const QPainterPath outline = ButtonOutline(button).translated(button.rect.topLeft());
    Recess(painter, outline, button.shape == ButtonShape::Bar ? 1 : 2.5);
  }
}

void DrawCaptions(QPainter& painter) {
  // Each caption is centred on its point: cap height 10 for the name and 6 for the labels.
  DrawEngraved(painter, "TOLVARINE", {245, 15}, 10, kEngraveLight, kEngraveDark);
  DrawEngraved(painter, "POWER", {55, 102}, 6, kEngraveLight, kEngraveDark);
  DrawEngraved(painter, "REC", {55, 156}, 6, kEngraveLight, kEngraveDark);
  DrawEngraved(painter, "CAPTURE", {55, 210}, 6, kEngraveLight, kEngraveDark);
  DrawEngraved(painter, "VOLUME", {433, 208}, 6, kEngraveLight, kEngraveDark);
}

QImage DrawMain() {
  // The painter lives in an inner scope, so painting has ended before KeyOutside works on the
  // image.
  QImage main = OpaqueCanvas(kMainSize, kBodyRim);
  {
    QPainter painter(&main);
    DrawBody(painter);
    DrawFace(painter);
    DrawWells(painter);
    DrawCaptions(painter);
    // The grilles are drawn last, over the body and its gradient.
    DrawGrille(painter, QRectF(22, 222, 66, 60));
    DrawGrille(painter, QRectF(396, 220, 76, 62));
    DrawGrille(painter, QRectF(138, 270, 214, 14));
  }
  KeyOutside(main, BodyOutline());
  return main;
}

// The outline is given in main-image coordinates, so it is shifted by the area's corner before
// keying. Example: an area at (100, 40) moves the outline by (-100, -40).
QImage Cut(const QImage& main, const QRect& area, const QPainterPath& outline) {
  QImage piece = main.copy(area);
  KeyOutside(piece, outline.translated(-area.topLeft()));
  return piece;
}

// Gives the file-name suffix for each look; a value not listed gives an empty suffix.
const char* LookName(ButtonLook look) {
  switch (look) {
    case ButtonLook::Up: return "up";
    case ButtonLook::Down: return "down";
    case ButtonLook::Disabled: return "disabled";
    case ButtonLook::Checked: return "checked";
  }
  return "";
}

}  // namespace

// The main image is finished before anything is cut from it, so the face piece and every button
// backdrop carry the complete body. Each button gets four pictures, one per look, named like
// skin/buttons/NAME_up.png.
void DrawSkin(ArtSet& set) {
  const QImage main = DrawMain();
  set.append({"skin/MAIN.png", main, true});
  set.append({"skin/FACE.png", Cut(main, kFaceRect, FaceOutline()), true});
  for (const ButtonSpec& button : MainButtons()) {
    // The part of the main image under the button is reused as the backdrop for all four of its
    // looks.
    const QImage backdrop = main.copy(button.rect);
    for (ButtonLook look : {ButtonLook::Up, ButtonLook::Down, ButtonLook::Disabled, ButtonLook::Checked}) {
      set.append({QString("skin/buttons/%1_%2.png").arg(button.name, LookName(look)),
                  DrawButtonPicture(button, look, backdrop), true});
    }
  }
}

}  // namespace art
