#include "player/main_window/window_drag.h"

#include "player/main_window/system_move_cancel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace player {

bool WindowDrag::Press(const QMouseEvent& event) {
  if (event.button() != Qt::LeftButton) return false;
  End();
  pressedAt_ = event.globalPosition().toPoint();
  windowAtPress_ = window_.pos();
  return true;
}

bool WindowDrag::Move(const QMouseEvent& event) {
  if (!pressedAt_) return false;
  if (!(event.buttons() & Qt::LeftButton)) {
    // The button went up where this window did not see it.
    End();
    return false;
  }
  const QPoint travelled = event.globalPosition().toPoint() - *pressedAt_;
  if (!followingByHand_) {
    if (travelled.manhattanLength() < QApplication::startDragDistance()) return true;
    if (QWindow* window = window_.windowHandle(); window && window->startSystemMove()) {
      // The window system moves it from here on and has the pointer until the button is up.
      End();
      systemMoving_ = true;
      return true;
    }
    followingByHand_ = true;
  }
  window_.move(windowAtPress_ + travelled);
  return true;
}

bool WindowDrag::Release(const QMouseEvent& event) {
  if (event.button() != Qt::LeftButton) return false;
  if (systemMoving_) {
    // The button went up before the window system took the pointer: its move
    // would go on with no button held.
    if (QWindow* window = window_.windowHandle()) CancelSystemMove(*window);
  } else if (!pressedAt_) {
    return false;
  }
  End();
  return true;
}

void WindowDrag::End() {
  pressedAt_.reset();
  followingByHand_ = false;
  systemMoving_ = false;
}

}  // namespace player
