// Moving a frameless window by a grip (its skin, its labels) with the mouse.
//
// A left press is only remembered. The move starts once the pointer has gone
// the toolkit's drag distance with the left button still held: from there the
// window system moves the window where it offers that (it then owns the
// pointer until the button is up); elsewhere the window follows the pointer
// here, and only while the left button is held. A click, however quick, never
// starts a move, and a release that the window system missed ends its move,
// so no move outlives its button.
#pragma once

#include <QPoint>

#include <optional>

class QMouseEvent;
class QWidget;

namespace player {

class WindowDrag {
 public:
  explicit WindowDrag(QWidget& window) : window_(window) {}

  // Each takes a mouse event that reached a grip; true when the drag used it.
  bool Press(const QMouseEvent& event);
  bool Move(const QMouseEvent& event);
  bool Release(const QMouseEvent& event);

 private:
  void End();

  QWidget& window_;
  std::optional<QPoint> pressedAt_;  // global position of the left press, while it may still start a move
  QPoint windowAtPress_;
  bool followingByHand_ = false;  // the window system offered no move: the window follows the pointer here
  bool systemMoving_ = false;     // the window system was asked to move the window for this press
};

}  // namespace player
