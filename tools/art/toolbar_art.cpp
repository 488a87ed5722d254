// The dialogs' toolbar images: navy symbols with periwinkle shading, and a
// small coloured badge where an image adds or takes away.
#include "tools/art/art_set.h"
#include "tools/art/glyphs.h"
#include "tools/art/paint_kit.h"
#include "tools/art/palette.h"

#include <QPainter>

namespace art {

namespace {

enum class Badge { None, Add, Remove };

constexpr int kToolbarSize = 24;

QImage DrawToolbarImage(Glyph glyph, const QColor& accent, Badge badge) {
  QImage image = ClearCanvas(QSize(kToolbarSize, kToolbarSize));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box(2, 2, 20, 20);
  const QPainterPath symbol = GlyphPath(glyph, box);
  painter.fillPath(symbol.translated(0.6, 0.9), QColor(0, 0, 60, 70));
  painter.fillPath(symbol, Vertical(box, accent.lighter(130), accent.darker(160)));
  painter.setPen(QPen(kInk, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(symbol);
  if (badge != Badge::None) {
    const QRectF disc(13, 13, 11, 11);
    painter.setPen(QPen(Qt::white, 1.2));
    painter.setBrush(badge == Badge::Add ? QColor(0x2E, 0xB8, 0x5C) : QColor(0xD8, 0x3A, 0x4A));
    painter.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.fillPath(GlyphPath(badge == Badge::Add ? Glyph::Plus : Glyph::Minus, disc.adjusted(1, 1, -1, -1)),
                     Qt::white);
  }
  return image;
}

}  // namespace

void DrawToolbarArt(ArtSet& set) {
  const QColor periwinkle = kMenuHilight;
  const struct {
    const char* name;
    Glyph glyph;
    QColor accent;
    Badge badge;
  } images[] = {
      // The options dialog's three pages.
      {"favorites", Glyph::Star, kLampAmber, Badge::None},
      {"recording", Glyph::Disc, kLampRecord, Badge::None},
      {"stations", Glyph::Tower, periwinkle, Badge::None},
      // The favourites dialog: presets and deleting a favourite.
      {"preset", Glyph::Ribbon, periwinkle, Badge::None},
      {"delete_favorite", Glyph::Star, kLampAmber, Badge::Remove},
      // The artist restrictions dialog.
      {"add_artist", Glyph::Person, periwinkle, Badge::Add},
      {"delete_artist", Glyph::Person, periwinkle, Badge::Remove},
      // The cached tracks dialog.
      {"capture", Glyph::Capture, kLampCyan, Badge::None},
      {"play", Glyph::Play, kLampPower, Badge::None},
  };
  for (const auto& image : images) {
    set.append({QString("skin/toolbar/%1.png").arg(image.name), DrawToolbarImage(image.glyph, image.accent, image.badge),
                true});
  }
}

}  // namespace art
