// The station menus' pictures: the light periwinkle background texture and
// the item arrows (navy on the texture; white on the highlight colour).
#include "tools/art/art_set.h"
#include "tools/art/paint_kit.h"
#include "tools/art/palette.h"

#include <QPainter>

#include <cmath>

namespace art {

namespace {

// Soft silk: the menu colour with faint diagonal sheen and a little grain,
// quiet enough for navy text to stay crisp on it.
QImage DrawMenuBackground() {
  const QSize size(344, 673);
  QImage texture = OpaqueCanvas(size, kMenuBack);
  {
    QPainter painter(&texture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient light(0, 0, 0, size.height());
    light.setColorAt(0, QColor(255, 255, 255, 46));
    light.setColorAt(0.4, QColor(255, 255, 255, 0));
    painter.fillRect(texture.rect(), light);
    for (int i = -size.height(); i < size.width(); i += 9) {
      const int alpha = 10 + int(6 * std::sin(i * 0.07));
      painter.setPen(QPen(QColor(255, 255, 255, alpha), 3));
      painter.drawLine(QPointF(i, size.height()), QPointF(i + size.height(), 0));
    }
  }
  AddGrain(texture, 2, 11);
  return texture;
}

// The item arrow: a right-pointing triangle from column 1, one pixel wide in
// rows 4 and 12, widening by a pixel a row to five in row 8.
QImage DrawArrow(const QColor& ink, const QColor& back) {
  QImage arrow = back.alpha() == 0 ? ClearCanvas(QSize(10, 17)) : OpaqueCanvas(QSize(10, 17), back);
  for (int row = 4; row <= 12; ++row) {
    const int width = 5 - std::abs(row - 8);
    for (int column = 1; column <= width; ++column) arrow.setPixelColor(column, row, ink);
  }
  return arrow;
}

}  // namespace

void DrawMenuArt(ArtSet& set) {
  set.append({"skin/menu/MENUBACKGROUND_SM.png", DrawMenuBackground(), true});
  set.append({"skin/menu/ARROW_NORMAL.png", DrawArrow(kMenuArrow, Qt::transparent), true});
  set.append({"skin/menu/ARROW_HILIGHT.png", DrawArrow(Qt::white, kMenuHilight), true});
}

}  // namespace art
