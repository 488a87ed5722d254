// What the program knows of the frame (title bar and borders) that the window
// manager draws around its windows: the frame a shown window has, and the one
// a window not shown yet will get. A window's frame is known only after the
// manager has framed it; until then the frames seen this session on windows
// of its kind stand in for it.
#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

namespace player {

// The window with the window manager's frame around it, as far as the frame
// is known.
QRect FramedWindow(const QWidget& window);

// The frame around the window; null while it is not known (or there is none).
QMargins FrameMargins(const QWidget& window);

// Whether the window manager draws a frame around the window.
bool FramedByWindowManager(const QWidget& window);

// Keeps the window's frame, when known, as the frame windows of its kind get
// from this window manager.
void RememberFrame(const QWidget& window);

// The frame the window has, or the one it will get at its first showing: the
// last one seen on a window of its kind, else on any window, else none.
QMargins ComingFrameMargins(const QWidget& window);

}  // namespace player
