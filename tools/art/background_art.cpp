// The dialogs' backgrounds: "bk.jpg", soft periwinkle light with wide radio
// waves rising from a corner, and "bk_blur.jpg", the same picture blurred and
// paled so that lists stay readable over it.
#include "tools/art/art_set.h"
#include "tools/art/paint_kit.h"
#include "tools/art/palette.h"

#include <QPainter>
#include <QRadialGradient>

namespace art {

namespace {

const QSize kBackgroundSize(1024, 768);

QImage DrawBackground() {
  QImage background = OpaqueCanvas(kBackgroundSize, Qt::white);
  QPainter painter(&background);
  painter.setRenderHint(QPainter::Antialiasing);
  // The wash runs diagonally from the lightest colour at the top left to the deepest at the bottom
  // right.
  QLinearGradient wash(0, 0, kBackgroundSize.width(), kBackgroundSize.height());
  wash.setColorAt(0, QColor(0xF4, 0xF6, 0xFF));
  wash.setColorAt(0.55, QColor(0xDD, 0xE5, 0xFF));
  wash.setColorAt(1, QColor(0xB9, 0xC8, 0xF8));
  painter.fillRect(background.rect(), wash);
  // The ring centre sits just below the bottom edge near the right, at 942 by 806, so only arcs
  // show, rising from that corner.
  const QPointF source(kBackgroundSize.width() * 0.92, kBackgroundSize.height() * 1.05);
  for (int ring = 1; ring <= 14; ++ring) {
    const qreal radius = ring * 78.0;
    // Rings are 78 px apart and fade outward: ring 1 has alpha 56, ring 13 alpha 8, and the floor
    // holds ring 14 at 8 instead of 4; every third ring is 3 px wide.
    const int alpha = qMax(8, 60 - ring * 4);
    painter.setPen(QPen(QColor(0x80, 0x90, 0xE8, alpha), ring % 3 == 0 ? 3 : 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(source, radius, radius);
  }
  // A white glow near the top left fades to clear over 520 px and is laid over the rings.
  QRadialGradient glow(QPointF(kBackgroundSize.width() * 0.18, kBackgroundSize.height() * 0.1), 520);
  glow.setColorAt(0, QColor(255, 255, 255, 150));
  glow.setColorAt(1, QColor(255, 255, 255, 0));
  painter.fillRect(background.rect(), glow);
  return background;
}

// Lays white at alpha whiteShare over an opaque copy; 110 of 255 pales the blurred copy.
QImage Paled(const QImage& image, int whiteShare) {
  QImage result = image.convertToFormat(QImage::Format_RGB32);
  QPainter painter(&result);
  painter.fillRect(result.rect(), QColor(255, 255, 255, whiteShare));
  return result;
}

}  // namespace

void DrawBackgrounds(ArtSet& set) {
  const QImage background = DrawBackground();
  set.append({"Resources/bk.jpg", background, false});
  // Both backgrounds are marked as not compiled in, so they go beside the program rather than into
  // the resource file.
  set.append({"Resources/bk_blur.jpg", Paled(Blur(background, 9), 110), false});
}

}  // namespace art
