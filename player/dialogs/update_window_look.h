// What the two catalog update windows share: their caption, their Arial text,
// their fixed frame without a close button, and their place on the screen.
#pragma once

#include <QFont>
#include <QString>

class QWidget;

namespace player {

inline constexpr char kUpdateWindowCaption[] = "Tolvarine Update";

QFont UpdateWindowFont(bool bold = false);

// Caption, common background, fixed size, title bar without buttons; opens
// centred over the main window, or over the screen while that is hidden.
void SetUpUpdateWindow(QWidget& window, int width, int height);

}  // namespace player
