// The program icon (a small indigo set with the glass dial and the broadcast
// symbol), the tray icons (steady, and two frames that alternate while the
// connection is lost), and the pointing-hand cursor.
#include "tools/art/art_set.h"
#include "tools/art/glyphs.h"
#include "tools/art/paint_kit.h"
#include "tools/art/palette.h"

#include <QPainter>

#include <iterator>

namespace art {

namespace {

// Steady is used for the program icon and the steady tray icon. The two alarm moods are drawn as a
// bright and a dim frame.
enum class IconMood { Steady, AlarmBright, AlarmDim };

// Every measure is a fraction of `size`, so one drawing serves from 16 up to 256 pixels.
QImage DrawProgramIcon(int size, IconMood mood) {
  QImage icon = ClearCanvas(QSize(size, size));
  QPainter painter(&icon);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  // The tile leaves a 3% margin all round; the rounded shell is inset by a further 3% so the rim
  // shows as a border.
  const QRectF tile(s * 0.03, s * 0.03, s * 0.94, s * 0.94);
  QPainterPath body;
  body.addRoundedRect(tile, s * 0.22, s * 0.22);
  const bool dim = mood == IconMood::AlarmDim;
  // The dim frame swaps each colour for a greyer one so it reads as the unlit half of the blink.
  painter.fillPath(body, dim ? QColor(0x2A, 0x2D, 0x3C) : kBodyRim);
  QPainterPath shell;
  shell.addRoundedRect(tile.adjusted(s * 0.03, s * 0.03, -s * 0.03, -s * 0.03), s * 0.19, s * 0.19);
  painter.fillPath(shell, dim ? Vertical(tile, QColor(0x5A, 0x5E, 0x74), QColor(0x30, 0x33, 0x44))
                              : Vertical(tile, kBodyTop.lighter(115), kBodyBottom));
  // The glass dial.
  const QRectF dial(s * 0.17, s * 0.17, s * 0.66, s * 0.66);
  painter.setBrush(dim ? Vertical(dial, QColor(0xC8, 0xCB, 0xD6), QColor(0x96, 0x9A, 0xAA))
                       : Vertical(dial, kGlassTop, kGlassBottom));
  // The pen is at least one pixel wide; at size 16, s/32 would be 0.5, so it becomes 1.
  painter.setPen(QPen(kBodyRim, qMax(1.0, s / 32)));
  painter.drawEllipse(dial);
  painter.fillPath(GlyphPath(Glyph::Live, dial.adjusted(s * 0.07, s * 0.07, -s * 0.07, -s * 0.07)),
                   dim ? QColor(0x40, 0x44, 0x55) : kGlassInk);
  // The recorder's lamp, lower right; in the alarm frames an amber warning instead.
  const qreal lamp = qMax(3.0, s * 0.2);
  const QRectF lampArea(s * 0.94 - lamp, s * 0.94 - lamp, lamp, lamp);
  if (mood == IconMood::Steady) {
    // The steady lamp is skipped below 24 pixels, so the 16 and 22 pixel icons carry no lamp.
    if (size >= 24) {
      painter.setBrush(kLampRecord);
      painter.setPen(QPen(kBodyRim, qMax(1.0, s / 40)));
      painter.drawEllipse(lampArea);
    }
  } else {
    // The badge spans from the centre to 98% of the size, covering the lower-right quarter.
    const QRectF badge(s * 0.5, s * 0.5, s * 0.48, s * 0.48);
    QPainterPath triangle;
    triangle.moveTo(badge.center().x(), badge.top());
    triangle.lineTo(badge.right(), badge.bottom());
    triangle.lineTo(badge.left(), badge.bottom());
    triangle.closeSubpath();
    painter.setPen(QPen(kBodyRim, qMax(1.0, s / 24), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(mood == IconMood::AlarmBright ? kLampAmber : kLampAmber.darker(150));
    painter.drawPath(triangle);
    painter.setPen(QPen(kBodyRim, qMax(1.0, s / 16), Qt::SolidLine, Qt::RoundCap));
    // An exclamation mark: a stem from 36% to 68% of the badge's height and a round dot at 84%.
    painter.drawLine(QPointF(badge.center().x(), badge.top() + badge.height() * 0.36),
                     QPointF(badge.center().x(), badge.top() + badge.height() * 0.68));
    painter.drawPoint(QPointF(badge.center().x(), badge.top() + badge.height() * 0.84));
  }
  return icon;
}

// The pointing hand, pixel by pixel in the plain colours of a classic
// cursor: B black outline, W white, G grey shade. The tip of the index finger
// is the hot spot (12, 2).
QImage DrawHandCursor() {
  // Each string is one pixel row; any character other than B, W or G leaves that pixel
  // transparent. The empty first string leaves row 0 clear.
  static const char* const rows[] = {
      "",
      "...........BBB",
      "..........BWWWB",
      "..........BWWWB",
      "..........BWWWB",
      "..........BWWWB",
      "..........BWWWB",
      "..........BWWWB",
      "..........BWWWBBBB",
      "..........BWWWBWWWBBBB",
      "..........BWWWBWWWBWWWB",
      "..........BWWWBWWWBWWWBBB",
      "....BBB...BWWWBWWWBWWWBWWWB",
      "...BWWWB..BWWWBWWWBWWWBWWWB",
      "...BWWWWB.BWWWBWWWBWWWBWWWB",
      "....BWWWWBBWWWWWWWWWWWWWWWB",
      ".....BWWWWBWWWWWWWWWWWWWWWB",
      "......BWWWWWWWWWWWWWWWWWWWB",
      ".......BWWWWWWWWWWWWWWWWWWB",
      "........BWWWWWWWWWWWWWWWWWB",
      "........BWWWWWWWWWWWWWWWWGB",
      ".........BWWWWWWWWWWWWWWWGB",
      ".........BWWWWWWWWWWWWWWWGB",
      "..........BWWWWWWWWWWWWWGB",
      "..........BWWWWWWWWWWWWWGB",
      "...........BWWWWWWWWWWWGB",
      "...........BGGGGGGGGGGGB",
      "...........BBBBBBBBBBBBB",
  };
  QImage cursor = ClearCanvas(QSize(32, 32));
  // Each row stops at its own terminator, so short rows leave the rest of the line transparent.
  // The 28 rows fit the 32 by 32 canvas.
  for (int y = 0; y < int(std::size(rows)); ++y) {
    for (int x = 0; rows[y][x] != '\0'; ++x) {
      switch (rows[y][x]) {
        case 'B': cursor.setPixelColor(x, y, Qt::black); break;
        case 'W': cursor.setPixelColor(x, y, Qt::white); break;
        case 'G': cursor.setPixelColor(x, y, QColor(128, 128, 128)); break;
        default: break;
      }
    }
  }
  return cursor;
}

}  // namespace

void DrawIcons(ArtSet& set) {
  // One steady icon for each size.
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    set.append({QString("skin/icons/MAIN_%1.png").arg(size), DrawProgramIcon(size, IconMood::Steady), true});
  }
  for (int size : {16, 22, 32}) {
    // Each tray size gets the steady picture and both alarm frames.
    set.append({QString("skin/tray/noflash_%1.png").arg(size), DrawProgramIcon(size, IconMood::Steady), true});
    set.append({QString("skin/tray/flash1_%1.png").arg(size), DrawProgramIcon(size, IconMood::AlarmBright), true});
    set.append({QString("skin/tray/flash2_%1.png").arg(size), DrawProgramIcon(size, IconMood::AlarmDim), true});
  }
  set.append({"skin/HAND.png", DrawHandCursor(), true});
}

}  // namespace art
