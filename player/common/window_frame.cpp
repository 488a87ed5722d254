#include "player/common/window_frame.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace player {

namespace {

// Window managers frame windows of one kind alike, and other kinds
// otherwise: a window the user may resize gets grips along its border, a
// dialog may get a thinner frame than a main window.
struct FrameKind {
  Qt::WindowType type;
  bool resizable;

  bool operator==(const FrameKind&) const = default;
};

struct SeenFrame {
  FrameKind kind;
  QMargins margins;
};

FrameKind KindOf(const QWidget& window) {
  return {window.windowType(), window.minimumSize() != window.maximumSize()};
}

// The frames seen this session, the latest last; one per kind.
std::vector<SeenFrame>& SeenFrames() {
  static std::vector<SeenFrame> seen;
  return seen;
}

// The shown windows may have been framed since their frame was last looked at.
void RememberShownFrames(const QWidget& except) {
  for (const QWidget* other : QApplication::topLevelWidgets()) {
    if (other != &except && other->isVisible()) RememberFrame(*other);
  }
}

}  // namespace

// Not around the notification-area icon, which is a top-level window of its
// own that asks for none: it lives inside the tray host's panel, and what the
// toolkit reports as its frame is that whole panel.
bool FramedByWindowManager(const QWidget& window) {
  const Qt::WindowType type = window.windowType();
  return (type == Qt::Window || type == Qt::Dialog) &&
         !(window.windowFlags() & (Qt::FramelessWindowHint | Qt::BypassWindowManagerHint));
}

QRect FramedWindow(const QWidget& window) { return window.geometry().marginsAdded(FrameMargins(window)); }

QMargins FrameMargins(const QWidget& window) {
  // Asked of the window system each time: the widget's own copy of the frame
  // is brought up to date only when the window moves. Until the window is
  // on the screen the window manager may still be framing it, and what the
  // window system tells of its frame can be a passing wrong value.
  const QWindow* handle = window.windowHandle();
  if (!handle || !handle->isExposed()) return {};
  const QMargins margins = handle->frameMargins();
  const bool whole = margins.left() >= 0 && margins.top() >= 0 && margins.right() >= 0 && margins.bottom() >= 0;
  return whole ? margins : QMargins();
}

void RememberFrame(const QWidget& window) {
  if (!FramedByWindowManager(window)) return;
  const QMargins margins = FrameMargins(window);
  if (margins.isNull()) return;
  const FrameKind kind = KindOf(window);
  std::vector<SeenFrame>& seen = SeenFrames();
  std::erase_if(seen, [&](const SeenFrame& frame) { return frame.kind == kind; });
  seen.push_back({kind, margins});
}

QMargins ComingFrameMargins(const QWidget& window) {
  const QMargins known = FrameMargins(window);
  if (!known.isNull() || !FramedByWindowManager(window)) return known;
  RememberShownFrames(window);
  const std::vector<SeenFrame>& seen = SeenFrames();
  if (seen.empty()) return {};
  const FrameKind kind = KindOf(window);
  for (auto frame = seen.rbegin(); frame != seen.rend(); ++frame) {
    if (frame->kind == kind) return frame->margins;
  }
  return seen.back().margins;
}

}  // namespace player
