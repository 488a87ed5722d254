/*
 * Gives both catalog update windows one caption, font, fixed size and title bar.
 */
#include "player/dialogs/update_window_look.h"

#include "player/common/window_placement.h"

#include <QWidget>

namespace player {

QFont UpdateWindowFont(bool bold) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(9.75);
  font.setBold(bold);
  return font;
}

void SetUpUpdateWindow(QWidget& window, int width, int height) {
  // CustomizeWindowHint with only WindowTitleHint keeps the title bar but drops its close and size
  // buttons.
  window.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  window.setWindowTitle(QString::fromLatin1(kUpdateWindowCaption));
  window.setFont(UpdateWindowFont());
  window.setFixedSize(width, height);
  CentreWhenFirstShown(window);
}

}  // namespace player
