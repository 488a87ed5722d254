// Where a window that has no saved position of its own opens: centred over
// the nearest shown window up its chain of owners (the main window, or the
// dialog that opened it), or over the screen while none is shown yet (the
// first power-on, before the main window appears); always whole on the screen.
// A window with a saved position opens there, moved onto the screen as far
// as it must be.
#pragma once

class QWidget;

namespace player {

// Moves the window there now, from its present size.
void CentreWindow(QWidget& window);

// Moves the window the least distance that shows it whole, with its frame,
// on the available area of the screen its position lies on (the primary
// screen when it lies on none). For a position kept from an earlier run,
// perhaps on a larger screen.
void KeepWholeOnScreen(QWidget& window);

// Moves the window there when it is first shown (its size is final by then),
// unless it was given a position of its own before. Call it where the window
// is made.
void CentreWhenFirstShown(QWidget& window);

}  // namespace player
