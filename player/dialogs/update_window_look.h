// What the two catalog update windows share: their caption, their Arial text,
// their fixed frame without a close button, and their place on the screen.
#pragma once

#include <QFont>
#include <QString>

class QWidget;

namespace player {

inline constexpr char kUpdateWindowCaption[] = "Tolvarine Update";

QFont UpdateWindowFont(bool bold = false);

// Caption, common background, fixed size, title bar without buttons.
void SetUpUpdateWindow(QWidget& window, int width, int height);

// Places a window that is about to be shown over the middle of its owner's
// window, or of the screen while the owner is hidden.
void CenterOverOwner(QWidget& window);

}  // namespace player
