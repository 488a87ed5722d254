// Ending a move that the window system began for a window and has not ended.
//
// The window system takes the pointer some time after it is asked to move a
// window. A button released before that reaches the program, not the window
// system, which then moves the window with every later pointer movement
// until the next click. Whoever sees that release ends the move here.
#pragma once

class QWindow;

namespace player {

// Asks the window manager to end its move of `window` (X11's cancel of a
// move it began); false where the display is no X11 display.
bool CancelSystemMove(const QWindow& window);

}  // namespace player
