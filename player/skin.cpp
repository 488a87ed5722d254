#include "player/skin.h"

#include "player/skin_picture.h"
#include "player/skin_picture_cache.h"
#include "player/window_helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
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

namespace {

constexpr char kSkinFolder[] = ":/skin/";

// The main window, its buttons, the menus and the dialogs ask for the same
// pictures again and again: each is decoded once.
PictureCache& DecodedSkin() {
  static PictureCache decoded;
  return decoded;
}

QImage DecodeSkinBitmap(const QString& name) {
  InitSkinResources();
  // Every skin picture is a PNG: no image plugin is asked (or loaded) to
  // recognise it.
  QImageReader reader(QString::fromLatin1(kSkinFolder) + name + QStringLiteral(".png"), "png");
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

}  // namespace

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
  return DecodedSkin().Get(name, [&name] { return DecodeSkinBitmap(name); });
}

void DecodeMainWindowSkin() {
  InitSkinResources();
  // The skin's own pictures, then the folders of the button pictures and of
  // the icons the main window and the notification area show at once.
  // Picked by suffix, not by a name filter: a filter's pattern matching
  // would first wait for any library being loaded meanwhile.
  const QString folders[] = {QString(), QStringLiteral("buttons/"), QStringLiteral("icons/"), QStringLiteral("tray/")};
  for (const QString& folder : folders) {
    for (QDirIterator files(QString::fromLatin1(kSkinFolder) + folder, QDir::Files); files.hasNext();) {
      const QFileInfo file = files.nextFileInfo();
      if (file.suffix() == QLatin1String("png")) LoadSkinBitmap(folder + file.completeBaseName());
    }
  }
}

QIcon LoadSkinIcon(const QString& name) {
  InitSkinResources();
  const QString folder = name.section(QLatin1Char('/'), 0, -2) + QLatin1Char('/');
  const QString stem = name.section(QLatin1Char('/'), -1);
  QIcon icon;
  const QDir files(QString::fromLatin1(kSkinFolder) + folder);
  for (const QString& file : files.entryList({stem + QStringLiteral("_*.png")}, QDir::Files)) {
    // One picture per size, each decoded once (the start-up decodes them ahead).
    const QImage size = LoadSkinBitmap(folder + QFileInfo(file).completeBaseName());
    if (!size.isNull()) icon.addPixmap(QPixmap::fromImage(size));
  }
  return icon;
}

QCursor HandCursor() {
  // One cursor for every window that shows it, so that the window system
  // makes it once. It goes with the application object: pixmaps must not
  // outlive that.
  static QCursor* hand = nullptr;
  if (!hand) {
    hand = new QCursor(QPixmap::fromImage(LoadSkinBitmap(QStringLiteral("HAND"))), 12, 2);
    qAddPostRoutine([] {
      delete hand;
      hand = nullptr;
    });
  }
  return *hand;
}

}  // namespace player
