#include "player/skin.h"

#include "player/skin_picture.h"
#include "player/window_helpers.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

// The skin bitmaps live in a static library; name their resources once so that
// the linker keeps them.
static void InitSkinResources() {
  static const bool done = [] {
    Q_INIT_RESOURCE(skin);
    return true;
  }();
  (void)done;
}

namespace player {

QVector<QRect> SkinRuns(const QImage& picture) {
  if (picture.isNull()) {
    throw ProgramError(std::string(kUnexpectedErrorPrefix) + "the picture has no drawing surface");
  }
  // Compare whole 24-bit colours: any difference, down to one bit, is opaque.
  const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
  const int width = pixels.width();
  const QRgb key = pixels.pixel(0, 0);
  QVector<QRect> runs;
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    int start = -1;
    for (int x = 0; x < width; ++x) {
      const bool opaque = row[x] != key;
      if (opaque && start < 0) start = x;
      if (!opaque && start >= 0) {
        runs.append(QRect(QPoint(start, y), QPoint(x - 1, y)));
        start = -1;
      }
    }
    if (start >= 0) runs.append(QRect(QPoint(start, y), QPoint(width - 1, y)));
  }
  return runs;
}

QRegion CreateSkinRegion(const QImage& picture) {
  const QVector<QRect> runs = SkinRuns(picture);
  QRegion region;
  // The runs come in rows from the top, left to right: the banded order a
  // region is made of, so they go in at once instead of one union per run.
  region.setRects(runs.constData(), static_cast<int>(runs.size()));
  return region;
}

QRegion CreateSkinRegion(const SkinPicture& pictureBox) { return CreateSkinRegion(pictureBox.surface()); }

void ApplySkin(SkinPicture& pictureBox, const QString& name, QWidget* form) {
  const QImage bitmap = LoadSkinBitmap(name);
  if (bitmap.isNull()) throw ProgramError("The skin bitmap " + name.toStdString() + " is missing.");
  pictureBox.setPicture(bitmap);
  pictureBox.setAutoSize(true);
  const QRegion region = CreateSkinRegion(pictureBox);
  QWidget* target = form ? form : &pictureBox;
  // A picture without opaque pixels leaves the window its full rectangle.
  if (region.isEmpty()) {
    target->clearMask();
  } else {
    target->setMask(region);
  }
}

QImage LoadSkinBitmap(const QString& name) {
  InitSkinResources();
  return QImage(QStringLiteral(":/skin/%1.png").arg(name));
}

QIcon LoadSkinIcon(const QString& name) {
  InitSkinResources();
  const QString folder = QStringLiteral(":/skin/") + name.section(QLatin1Char('/'), 0, -2);
  const QString stem = name.section(QLatin1Char('/'), -1);
  QIcon icon;
  for (const QString& file : QDir(folder).entryList({stem + QStringLiteral("_*.png")}, QDir::Files)) {
    icon.addFile(folder + QLatin1Char('/') + file);
  }
  return icon;
}

QCursor HandCursor() {
  // Only the image is kept: pixmaps must not outlive the application object.
  static const QImage hand = LoadSkinBitmap(QStringLiteral("HAND"));
  return QCursor(QPixmap::fromImage(hand), 12, 2);
}

}  // namespace player
