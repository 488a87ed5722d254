#include "player/dialogs/update_window_look.h"

#include "player/common/background_picture.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace player {

QFont UpdateWindowFont(bool bold) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(9.75);
  font.setBold(bold);
  return font;
}

void SetUpUpdateWindow(QWidget& window, int width, int height) {
  window.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  window.setWindowTitle(QString::fromLatin1(kUpdateWindowCaption));
  window.setFont(UpdateWindowFont());
  window.setFixedSize(width, height);
}

void CenterOverOwner(QWidget& window) {
  const QWidget* owner = window.parentWidget() ? window.parentWidget()->window() : nullptr;
  QRect area;
  if (owner && owner->isVisible() && !owner->isMinimized()) {
    area = owner->frameGeometry();
  } else {
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    area = screen->availableGeometry();
  }
  QRect placed(QPoint(0, 0), window.size());
  placed.moveCenter(area.center());
  window.move(placed.topLeft());
}

}  // namespace player
