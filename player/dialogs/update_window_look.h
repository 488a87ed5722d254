// What the two catalog update windows share: their caption, their Arial text,
// their fixed frame without a close button, and their place on the screen.
#pragma once

#include <QFont>
#include <QString>

class QWidget;

namespace player {

inline constexpr char kUpdateWindowCaption[] = "Tolvarine Update";

QFont UpdateWindowFont(bool bold = false);

// Caption, text font, fixed size, title bar without buttons (each window
// loads the common background itself); opens centred over the window it was
// opened from (the main window or the options), or over the screen while
// none is shown (see window_placement.h).
void SetUpUpdateWindow(QWidget& window, int width, int height);

}  // namespace player
