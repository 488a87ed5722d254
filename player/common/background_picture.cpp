#include "player/common/background_picture.h"

#include "platform/shell/shell.h"
#include "player/window_helpers.h"

#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace player {

QPixmap LoadResourcePicture(const QString& fileName) {
  const QString name = fileName.isEmpty() ? QString::fromLatin1(kCommonBackgroundPicture) : fileName;
  const QString path = shell::ProgramFolder() + QStringLiteral("Resources/") + name;
  QPixmap picture;
  if (!picture.load(path)) throw ProgramError(("The picture cannot be loaded: " + path).toStdString());
  return picture;
}

void LoadBackgroundPicture(QWidget& target, const QString& fileName) {
  const QPixmap picture = LoadResourcePicture(fileName);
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
