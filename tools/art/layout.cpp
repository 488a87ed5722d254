/*
 * Holds the geometry of the main skin in main-skin pixels. The button table is built once, on
 * first use, from fixed entries followed by the volume bars. Label rectangles are a static table,
 * and the outlines give the body, the face panel and each button's cut-out shape. The rectangles
 * are written out to layout.json, while ButtonOutline works in a button's own picture coordinates,
 * with its origin at the button's top-left corner.
 */
#include "tools/art/layout.h"

#include "tools/art/palette.h"

#include <QPainterPathStroker>

namespace art {

namespace {

// The number of volume bars, named pbVolLevel0 to pbVolLevel9.
constexpr int kLevelCount = 10;

QVector<ButtonSpec> BuildButtons() {
  // The lamp and checked glyph are kept per button; only pbMute's checked glyph differs from its
  // normal one.
  QVector<ButtonSpec> buttons = {
      {"pbPower", {32, 46, 46, 46}, ButtonShape::Round, Glyph::Power, "", kLampPower, Glyph::Power},
      {"pbRecord", {37, 112, 36, 36}, ButtonShape::Round, Glyph::Record, "", kLampRecord, Glyph::Record},
      {"pbCapture", {37, 166, 36, 36}, ButtonShape::Round, Glyph::Capture, "", kLampCyan, Glyph::Capture},
      {"pbStation", {388, 50, 90, 28}, ButtonShape::Pill, Glyph::Tower, "STATIONS", kLampCyan, Glyph::Tower},
      {"pbOptions", {388, 86, 90, 28}, ButtonShape::Pill, Glyph::Gear, "OPTIONS", kLampCyan, Glyph::Gear},
      {"pbVolDown", {388, 128, 26, 26}, ButtonShape::Round, Glyph::Minus, "", kLampCyan, Glyph::Minus},
      {"pbMute", {420, 128, 26, 26}, ButtonShape::Round, Glyph::Speaker, "", kLampAmber, Glyph::SpeakerMuted},
      {"pbVolUp", {452, 128, 26, 26}, ButtonShape::Round, Glyph::Plus, "", kLampCyan, Glyph::Plus},
      {"pbPreviousTrack", {113, 234, 60, 28}, ButtonShape::Pill, Glyph::Previous, "", kLampCyan, Glyph::Previous},
      {"pbGoBack", {181, 234, 60, 28}, ButtonShape::Pill, Glyph::History, "", kLampCyan, Glyph::History},
      {"pbLive", {249, 234, 60, 28}, ButtonShape::Pill, Glyph::Live, "", kLampRecord, Glyph::Live},
      {"pbNextTrack", {317, 234, 60, 28}, ButtonShape::Pill, Glyph::Next, "", kLampCyan, Glyph::Next},
      {"pbMinimize", {422, 20, 20, 20}, ButtonShape::Round, Glyph::Minimize, "", kLampCyan, Glyph::Minimize},
      {"pbClose", {448, 20, 20, 20}, ButtonShape::Round, Glyph::Close, "", kLampRecord, Glyph::Close},
      {"pbNote", {122, 148, 16, 18}, ButtonShape::Bare, Glyph::Note, "", kLampCyan, Glyph::Note},
  };
  // The ten volume steps rise like a meter, bottoms on one line.
  for (int i = 0; i < kLevelCount; ++i) {
    // Heights run 10, 12, … 28. The top is 198 minus the height, so every bar ends at y 198. Bars
    // are 9 wide and 9 apart: bar 9 spans x 469 to 478, the right edge of pbVolUp (452 + 26).
    const int height = 8 + 2 * i + 2;
    buttons.append({QString("pbVolLevel%1").arg(i), {388 + 9 * i, 198 - height, 9, height}, ButtonShape::Bar,
                    Glyph::Minus, "", kLampCyan, Glyph::Minus});
  }
  return buttons;
}

}  // namespace

const QVector<ButtonSpec>& MainButtons() {
  // A function-local static is built on the first call only; the returned reference stays valid
  // until the program ends.
  static const QVector<ButtonSpec> buttons = BuildButtons();
  return buttons;
}

const QVector<LabelSpec>& MainLabels() {
  static const QVector<LabelSpec> labels = {
      {"lblStation", {123, 49, 178, 18}},  {"lblLive", {305, 47, 62, 14}},
      {"lblBitrate", {305, 62, 62, 14}},   {"lblTuning", {123, 86, 244, 16}},
      {"lblMessage", {123, 104, 244, 36}}, {"lblTrack", {142, 148, 225, 18}},
      {"lblArtist", {142, 168, 225, 18}},
  };
  return labels;
}

QPainterPath BodyOutline() {
  QPainterPath body;
  // The body is 484 by 282 from (3, 14), with corners of radius 26.
  body.addRoundedRect(QRectF(3, 14, 484, 282), 26, 26);
  // A raised crest in the middle of the top edge carries the name.
  QPainterPath crest(QPointF(138, 15));
  crest.cubicTo(QPointF(158, 15), QPointF(156, 2), QPointF(178, 2));
  crest.lineTo(312, 2);
  crest.cubicTo(QPointF(334, 2), QPointF(332, 15), QPointF(352, 15));
  crest.lineTo(352, 30);
  crest.lineTo(138, 30);
  crest.closeSubpath();
  return body.united(crest);
}

QPainterPath FaceOutline() {
  QPainterPath face;
  // The face is kFaceRect narrowed by one pixel on each side, at full height.
  face.addRoundedRect(QRectF(kFaceRect.x() + 1, kFaceRect.y(), kFaceRect.width() - 2, kFaceRect.height()), 12, 12);
  return face;
}

QPainterPath ButtonOutline(const ButtonSpec& button) {
  // The area starts at the origin, so the outline fits the button's own picture rather than its
  // place on the skin.
  const QRectF area(0, 0, button.rect.width(), button.rect.height());
  QPainterPath outline;
  switch (button.shape) {
    case ButtonShape::Round:
      outline.addEllipse(area);
      break;
    case ButtonShape::Pill:
      // A corner radius of half the height gives semicircular ends: for 90 by 28, radius 14.
      outline.addRoundedRect(area, area.height() / 2, area.height() / 2);
      break;
    case ButtonShape::Bar:
      // Bars are inset a pixel on every side, so neighbouring 9-pixel bars show a 2-pixel gap.
      outline.addRoundedRect(area.adjusted(1, 1, -1, -1), 1.5, 1.5);
      break;
    case ButtonShape::Bare: {
      // The symbol itself, a little fuller so that it is easy to point at.
      const QPainterPath glyph = GlyphPath(button.glyph, area.adjusted(0, 1, 0, -1));
      QPainterPathStroker stroker;
      stroker.setWidth(2);
      outline = glyph.united(stroker.createStroke(glyph));
      break;
    }
  }
  return outline;
}

}  // namespace art
