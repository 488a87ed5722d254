/*
 * Paints one picture of a button in one look over a given backdrop. DrawButtonPicture clips to the
 * button's outline and chooses by shape. A Bar becomes a meter cell and a Bare button gets only
 * its symbol. The other shapes get a raised steel surface coloured by look, then the symbol and
 * any lettering. The finished picture and outline then go to KeyOutside.
 */
#include "tools/art/button_art.h"

#include "tools/art/paint_kit.h"
#include "tools/art/palette.h"
#include "tools/art/stroke_font.h"

#include <QPainter>

namespace art {

namespace {

struct Surface {
  QColor top, bottom;
};

// Down and Checked share the pressed colours, Disabled has its own pair, and Up and any other look
// get plain steel.
Surface SurfaceFor(ButtonLook look) {
  switch (look) {
    case ButtonLook::Down:
    case ButtonLook::Checked:  // an engaged toggle stays sunk in, its lamp lit
      return {kSteelPressedTop, kSteelPressedBottom};
    case ButtonLook::Disabled: return {kSteelDisabledTop, kSteelDisabledBottom};
    default: return {kSteelTop, kSteelBottom};
  }
}

// Where the symbol goes on the button, and where the lettering of a pill.
QRectF GlyphBox(const ButtonSpec& button) {
  const QRectF area(0, 0, button.rect.width(), button.rect.height());
  switch (button.shape) {
    case ButtonShape::Round: {
      // Round buttons wider than 30 px get a box half their width, smaller ones 60%: a 40 px
      // button gets a centred 20 px box, a 24 px one a 14.4 px box.
      const qreal side = area.width() * (area.width() > 30 ? 0.5 : 0.6);
      return QRectF(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
    }
    case ButtonShape::Pill: {
      // The pill's box is a square of the pill's height less 10, set 5 px from the top; centred
      // without a word, otherwise 10 px from the left to leave room for the word on its right.
      const qreal side = area.height() - 10;
      if (button.word.isEmpty()) return QRectF(area.center().x() - side / 2, 5, side, side);
      return QRectF(10, 5, side, side);
    }
    case ButtonShape::Bar:
    case ButtonShape::Bare:
      // Bars and bare buttons use the whole area less one pixel at the top and bottom.
      return area.adjusted(0, 1, 0, -1);
  }
  // Only reached for a shape value outside the cases above.
  return area;
}

void DrawSymbol(QPainter& painter, const ButtonSpec& button, ButtonLook look) {
  const bool lit = look == ButtonLook::Checked;
  const QPointF shift = look == ButtonLook::Down ? QPointF(0.5, 1) : QPointF(0, 0);
  const QRectF box = GlyphBox(button).translated(shift);
  // A checked button draws its checkedGlyph in place of its usual glyph.
  const QPainterPath glyph = GlyphPath(lit ? button.checkedGlyph : button.glyph, box);
  const QColor ink = look == ButtonLook::Disabled ? kInkDisabled : kInk;
  painter.setRenderHint(QPainter::Antialiasing);
  if (lit) {
    // A lamp behind glass: a dark symbol well with the lit colour glowing in it.
    Glow(painter, box.center(), box.width() * 0.95, button.lamp);
    painter.setPen(QPen(kInk, 1.1));
    painter.setBrush(button.lamp);
    painter.drawPath(glyph);
  } else {
    // An unlit symbol first gets a white copy one pixel lower, fainter when disabled, as a
    // highlight under the ink.
    painter.fillPath(glyph.translated(0, 1), QColor(255, 255, 255, look == ButtonLook::Disabled ? 40 : 110));
    painter.fillPath(glyph, ink);
  }
  if (!button.word.isEmpty()) {
    const qreal cap = 7;
    const QPointF at(box.right() + 6 + shift.x(), button.rect.height() / 2.0 - cap / 2 + shift.y());
    const QColor wordInk = lit ? button.lamp.darker(180) : ink;
    // The word is drawn twice, a pale copy one pixel lower first; when lit, it takes a darker
    // shade of the lamp colour.
    DrawLettering(painter, button.word, at + QPointF(0, 1), cap, QColor(255, 255, 255, 90));
    DrawLettering(painter, button.word, at, cap, wordInk);
  }
}

// A step of the volume meter: a dark cell that lights up.
void DrawMeterCell(QPainter& painter, const QPainterPath& outline, ButtonLook look) {
  const QRectF area = outline.boundingRect();
  QColor top = kLampOff.lighter(140), bottom = kLampOff;
  // The later checks override the unlit colours: Checked lights the cell cyan, Down gives a dark
  // cyan, Disabled a grey, and Up keeps the unlit lamp colour.
  if (look == ButtonLook::Checked) top = kLampCyan.lighter(115), bottom = kLampCyan.darker(130);
  if (look == ButtonLook::Down) top = kLampCyan.darker(160), bottom = kLampCyan.darker(220);
  if (look == ButtonLook::Disabled) top = QColor(0x4A, 0x4E, 0x60), bottom = QColor(0x30, 0x33, 0x42);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(outline, kBodyRim);
  QPainterPath inner;
  inner.addRoundedRect(area.adjusted(1, 1, -1, -1), 1, 1);
  painter.fillPath(inner, Vertical(area, top, bottom));
  // A one-pixel white line runs along the top just inside the rim.
  painter.fillRect(QRectF(area.left() + 1, area.top() + 1, area.width() - 2, 1), QColor(255, 255, 255, 70));
}

}  // namespace

QImage DrawButtonPicture(const ButtonSpec& button, ButtonLook look, const QImage& backdrop) {
  // The button is painted onto an opaque copy of the backdrop, leaving the caller's image as it
  // was.
  QImage picture = backdrop.convertToFormat(QImage::Format_RGB32);
  const QPainterPath outline = ButtonOutline(button);
  {
    QPainter painter(&picture);
    painter.setClipPath(outline);
    switch (button.shape) {
      case ButtonShape::Bar:
        DrawMeterCell(painter, outline, look);
        break;
      case ButtonShape::Bare:
        // A disabled bare button is drawn exactly like an Up one.
        DrawSymbol(painter, button, look == ButtonLook::Disabled ? ButtonLook::Up : look);
        break;
      default: {
        const Surface surface = SurfaceFor(look);
        RaisedSurface(painter, outline, surface.top, surface.bottom, kBodyRim);
        DrawSymbol(painter, button, look);
        break;
      }
    }
  }
  KeyOutside(picture, outline);
  return picture;
}

}  // namespace art
