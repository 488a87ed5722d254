// Dragging the main window by its face where the window system offers no
// move of its own (offscreen): the window follows the pointer only once it
// has gone the drag distance with the left button held, and never after the
// button is up.
#include "tests/player/support/main_window_fixture.h"

#include <QApplication>
#include <QMouseEvent>

#include <vector>

namespace player {
namespace {

class WindowDragTest : public MainWindowFixture {};

// One mouse event at a place given relative to where the gesture began.
struct Step {
  QEvent::Type type;
  Qt::MouseButton button;
  Qt::MouseButtons held;  // as the event reports them, after it
  QPoint at;
};

Step Press(QPoint at = {}, Qt::MouseButton button = Qt::LeftButton) {
  return {QEvent::MouseButtonPress, button, button, at};
}
Step Move(QPoint at, Qt::MouseButtons held) { return {QEvent::MouseMove, Qt::NoButton, held, at}; }
Step Release(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  return {QEvent::MouseButtonRelease, button, Qt::NoButton, at};
}

TEST_F(WindowDragTest, TheWindowFollowsThePointerOnlyWhileTheLeftButtonIsHeld) {
  ASSERT_TRUE(LoadMainWindow());
  QWidget* face = Main().findChild<QWidget*>("picFace");
  ASSERT_NE(face, nullptr);
  const int distance = QApplication::startDragDistance();
  struct Case {
    const char* what;
    std::vector<Step> steps;
    QPoint moved;
  };
  const Case cases[] = {
      {"a click, then the pointer moves", {Press(), Release({}), Move({40, 30}, Qt::NoButton)}, {}},
      {"a click that shakes less than the drag distance",
       {Press(), Move({distance - 1, 0}, Qt::LeftButton), Release({distance - 1, 0})},
       {}},
      {"a drag, then the pointer moves",
       {Press(), Move({4, 0}, Qt::LeftButton), Move({30, 20}, Qt::LeftButton), Release({30, 20}),
        Move({80, 60}, Qt::NoButton)},
       {30, 20}},
      {"a drag with the right button",
       {Press({}, Qt::RightButton), Move({30, 20}, Qt::RightButton), Release({30, 20}, Qt::RightButton)},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Main().move(200, 150);
    const QPoint start = Main().pos();
    const QPoint grip = face->mapToGlobal(QPoint(40, 40));
    for (const Step& step : c.steps) {
      const QPoint global = grip + step.at;
      QMouseEvent event(step.type, face->mapFromGlobal(global), global, step.button, step.held, Qt::NoModifier);
      QApplication::sendEvent(face, &event);
    }
    EXPECT_EQ(Main().pos() - start, c.moved);
  }
}

}  // namespace
}  // namespace player
