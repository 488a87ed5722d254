/*
 * Turns a picture name into Resources/<name> under the program folder, decodes it through one
 * process-wide cache keyed by that path, and hands it out as a pixmap or a window background.
 * DecodeResourcePicture only fills the cache, so a later load of the same name finds the picture
 * already decoded.
 */
#include "player/common/background_picture.h"

#include "platform/shell/shell.h"
#include "player/skin_picture_cache.h"
#include "player/window_helpers.h"

#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace player {

namespace {

// Every dialog shows the same backgrounds: each file is decoded once.
PictureCache& DecodedPictures() {
  static PictureCache decoded;
  return decoded;
}

QString PicturePath(const QString& fileName) {
  const QString name = fileName.isEmpty() ? QString::fromLatin1(kCommonBackgroundPicture) : fileName;
  return shell::ProgramFolder() + QStringLiteral("Resources/") + name;
}

QImage DecodedPicture(const QString& path) {
  return DecodedPictures().Get(path, [&path] { return QImageReader(path).read(); });
}

}  // namespace

QPixmap LoadResourcePicture(const QString& fileName) {
  const QString path = PicturePath(fileName);
  const QImage picture = DecodedPicture(path);
  // A null image means the file was missing or undecodable; only this load reports it.
  if (picture.isNull()) throw ProgramError(("The picture cannot be loaded: " + path).toStdString());
  return QPixmap::fromImage(picture);
}

void DecodeResourcePicture(const QString& fileName) { DecodedPicture(PicturePath(fileName)); }

void LoadBackgroundPicture(QWidget& target, const QString& fileName) {
  const QPixmap picture = LoadResourcePicture(fileName);
  // A label takes the pixmap as its content; any other widget paints it as its palette background.
  if (auto* pictureBox = qobject_cast<QLabel*>(&target)) {
    pictureBox->setPixmap(picture);
    return;
  }
  QPalette colours = target.palette();
  colours.setBrush(QPalette::Window, QBrush(picture));
  target.setPalette(colours);
  target.setAutoFillBackground(true);
}

}  // namespace player
