#include "player/common/screen_pointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace player {

ScreenPointer CurrentScreenPointer() {
  return QGuiApplication::overrideCursor() ? ScreenPointer::Hourglass : ScreenPointer::Default;
}

void SetScreenPointer(ScreenPointer pointer) {
  // One override at most: setting the pointer is not a stack of requests.
  while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
  if (pointer == ScreenPointer::Hourglass) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

}  // namespace player
