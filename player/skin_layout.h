// Where the main window's controls sit on the "MAIN" skin, as the art was
// drawn: every image button by name (the volume steps as "pbVolLevel0" to
// "pbVolLevel9"), the text labels, and "picFace" for the face panel.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

namespace player {

// The control's rectangle in the main window's pixels; a null rectangle for
// a name the skin does not place.
QRect SkinLayoutRect(const QString& controlName);

// The names of the image buttons the skin places; each has the pictures
// "buttons/<name>_up", "_down", "_disabled" and "_checked".
QStringList SkinLayoutButtons();

}  // namespace player
