#include "player/common/window_placement.h"

#include "player/common/desktop_area.h"

#include <QApplication>
#include <QEvent>
#include <QMargins>
#include <QScreen>
#include <QWidget>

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

// The window with the window manager's frame around it, as far as the frame
// is known. While the manager is still framing a window, the frame it reports
// can be a passing wrong value; one that does not hold the window is not used.
QRect FramedWindow(const QWidget& window) {
  const QRect frame = window.frameGeometry();
  return frame.contains(window.geometry()) ? frame : window.geometry();
}

QMargins FrameMargins(const QWidget& window) {
  const QRect frame = FramedWindow(window);
  const QRect inner = window.geometry();
  return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                  frame.bottom() - inner.bottom());
}

// Whether the window manager draws a frame around the window. Not around
// the notification-area icon, which is a top-level window of its own that
// asks for none: it lives inside the tray host's panel, and what the toolkit
// reports as its frame is that whole panel.
bool FramedByWindowManager(const QWidget& window) {
  const Qt::WindowType type = window.windowType();
  return (type == Qt::Window || type == Qt::Dialog) &&
         !(window.windowFlags() & (Qt::FramelessWindowHint | Qt::BypassWindowManagerHint));
}

// Before its first showing a window has no frame yet: the frame of another
// shown window that the window manager frames stands in for the one it will
// get.
QMargins ExpectedFrameMargins(const QWidget& window) {
  for (const QWidget* other : QApplication::topLevelWidgets()) {
    if (other == &window || !other->isVisible() || !FramedByWindowManager(*other)) continue;
    if (const QMargins theirs = FrameMargins(*other); !theirs.isNull()) return theirs;
  }
  return {};
}

// The frame the window has, or the one it will get at its first showing.
QMargins ComingFrameMargins(const QWidget& window) {
  const QMargins known = FrameMargins(window);
  const bool framed = !(window.windowFlags() & Qt::FramelessWindowHint);
  return known.isNull() && framed ? ExpectedFrameMargins(window) : known;
}

// Keeps one side of the frame inside the area; a frame larger than the area
// keeps its start (title bar, left edge) in sight.
int Within(int start, int length, int areaStart, int areaLength) {
  if (length >= areaLength) return areaStart;
  return qBound(areaStart, start, areaStart + areaLength - length);
}

// Where the frame goes the least distance to lie whole on the area; a frame
// larger than the area keeps its top-left corner in sight.
QPoint PlaceWithin(const QRect& frame, const QRect& area) {
  return QPoint(Within(frame.left(), frame.width(), area.left(), area.width()),
                Within(frame.top(), frame.height(), area.top(), area.height()));
}

// Moves the window so that its frame, which has these margins around it,
// has its top-left corner there.
void MoveFrameTo(QWidget& window, QPoint frameTopLeft, const QMargins& margins) {
  // A move places the frame where the frame is known, and else the window's
  // inside, around which the frame is drawn later.
  if (FrameMargins(window).isNull()) frameTopLeft += QPoint(margins.left(), margins.top());
  window.move(frameTopLeft);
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

class CentreOnFirstShow : public QObject {
 public:
  explicit CentreOnFirstShow(QWidget& window) : QObject(&window), window_(window) {}

 protected:
  // Runs before the window's own show handling, while nothing is on the screen yet.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &window_ || event->type() != QEvent::Show) return false;
    if (!window_.testAttribute(Qt::WA_Moved)) CentreWindow(window_);
    window_.removeEventFilter(this);
    deleteLater();
    return false;
  }

 private:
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

void CentreWhenFirstShown(QWidget& window) { window.installEventFilter(new CentreOnFirstShow(window)); }

}  // namespace player
