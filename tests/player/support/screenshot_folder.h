// Where the tests keep the pictures of windows for a look: screenshots/ in
// the build folder.
#pragma once

#include <QString>

namespace player {

// The build folder's screenshots/ folder, or the folder `below` inside it,
// made when missing; with a final "/".
QString ScreenshotFolder(const QString& below = {});

}  // namespace player
