#include "player/common/window_placement.h"

#include "player/common/desktop_area.h"
#include "player/common/window_frame.h"

#include <QApplication>
#include <QEvent>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace player {

namespace {

// The nearest window up the chain of owners that the user can see.
const QWidget* ShownOwner(const QWidget& window) {
  for (const QWidget* owner = window.parentWidget(); owner; owner = owner->parentWidget()) {
    owner = owner->window();
    if (owner->isVisible() && !owner->isMinimized()) return owner;
  }
  return nullptr;
}

// Moves the window so that its frame, which has these margins around it,
// has its top-left corner there.
void MoveFrameTo(QWidget& window, QPoint frameTopLeft, const QMargins& margins) {
  const QPoint inside = frameTopLeft + QPoint(margins.left(), margins.top());
  // move() places the frame as the toolkit last knew it, which may lag
  // behind the window manager: the window's inside is placed instead.
  window.move(inside - (window.geometry().topLeft() - window.pos()));
}

QList<QRect> AvailableAreas() {
  QList<QRect> areas;
  for (const QScreen* screen : QGuiApplication::screens()) areas.append(screen->availableGeometry());
  return areas;
}

// The screen a point lies on; the primary screen when it lies on none.
const QScreen* ScreenAt(const QPoint& point) {
  const QScreen* screen = QGuiApplication::screenAt(point);
  return screen ? screen : QGuiApplication::primaryScreen();
}

// Moves the window, now that its frame is known, the least distance that
// puts the frame whole on the available area of its screen.
void KeepFrameOnItsScreen(QWidget& window) {
  const QScreen* screen = window.screen();
  if (!screen) return;
  const QRect frame = FramedWindow(window);
  const QPoint place = PlaceWithin(frame, screen->availableGeometry());
  if (place != frame.topLeft()) MoveFrameTo(window, place, FrameMargins(window));
}

// Centres a window when it is first shown, and checks the place once more
// when the window manager has framed it: until then its frame was a guess
// (the window manager may also keep it there as asked, or move it itself).
class PlaceOnFirstShow : public QObject {
 public:
  explicit PlaceOnFirstShow(QWidget& window) : QObject(&window), window_(window) { window.installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Show) {
      Shown();
    } else if (watched == window_.windowHandle() && event->type() == QEvent::Expose) {
      MaybeFramed();
    }
    return false;
  }

 private:
  // Runs before the window's own show handling, while nothing is on the screen yet.
  void Shown() {
    window_.removeEventFilter(this);
    QWindow* handle = window_.windowHandle();
    if (window_.testAttribute(Qt::WA_Moved) || !handle) {
      deleteLater();
      return;
    }
    CentreWindow(window_);
    if (FramedByWindowManager(window_))
      handle->installEventFilter(this);
    else
      deleteLater();
  }

  // The frame is known once the window manager has framed the window and put
  // it on the screen, by its first exposure.
  void MaybeFramed() {
    if (FrameMargins(window_).isNull()) return;
    window_.windowHandle()->removeEventFilter(this);
    RememberFrame(window_);
    KeepFrameOnItsScreen(window_);
    deleteLater();
  }

  QWidget& window_;
};

}  // namespace

void CentreWindow(QWidget& window) {
  const QWidget* owner = ShownOwner(window);
  const QScreen* screen = owner ? owner->screen() : window.screen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QMargins margins = ComingFrameMargins(window);
  QRect frame(QPoint(0, 0), window.size().grownBy(margins));
  frame.moveCenter(owner ? FramedWindow(*owner).center() : area.center());
  MoveFrameTo(window, PlaceWithin(frame, area), margins);
}

void KeepWholeOnScreen(QWidget& window) {
  const QMargins margins = ComingFrameMargins(window);
  const QRect frame = window.geometry().marginsAdded(margins);
  std::optional<QPoint> place = NearestWholePlace(frame, AvailableAreas());
  // Larger than any place on the desktop: on the screen its position lies on.
  if (!place) {
    const QScreen* screen = ScreenAt(window.pos());
    if (!screen) return;
    place = PlaceWithin(frame, screen->availableGeometry());
  }
  MoveFrameTo(window, *place, margins);
}

void CentreWhenFirstShown(QWidget& window) { new PlaceOnFirstShow(window); }

}  // namespace player
