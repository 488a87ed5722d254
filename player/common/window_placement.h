// Where a window that has no saved position of its own opens: centred over
// the nearest shown window up its chain of owners (the main window, or the
// dialog that opened it), or over the screen while none is shown yet (the
// first power-on, before the main window appears); always whole, with its
// frame, on the available area of the screen it opens on (what the panels
// leave free), as near centred as that allows. A window with a saved position
// opens there, moved onto the screens as far as it must be.
#pragma once

class QWidget;

namespace player {

// Moves the window there now, from its present size.
void CentreWindow(QWidget& window);

// Leaves the window where it is when it lies whole, with its frame, on the
// available areas of the screens together (across two screens side by side,
// say); otherwise moves it the least distance to a place where it does, on
// whichever screen that is. For a position kept from an earlier run, perhaps
// on a larger screen or on a screen that is gone. A window larger than every
// place keeps its top-left corner in sight on the screen its position lies on.
void KeepWholeOnScreen(QWidget& window);

// Moves the window there when it is first shown (its size is final by then),
// unless it was given a position of its own before; and once more, the least
// distance, when the window manager has framed it and the frame, guessed
// until then, does not lie whole on the available area. Call it where the
// window is made.
void CentreWhenFirstShown(QWidget& window);

}  // namespace player
