// A desktop of several screens on Qt's offscreen platform, for tests of where
// windows go: the platform reads the screens from a file once, when the
// test's application starts, so call this before the fixture makes it.
#pragma once

#include <QRect>
#include <QString>

#include <vector>

namespace player {

struct OffscreenScreen {
  QString name;
  QRect geometry;  // the first screen is the primary one
};

// Writes the screens into `folder` and points the offscreen platform at them.
// False when the file could not be written.
bool UseOffscreenScreens(const QString& folder, const std::vector<OffscreenScreen>& screens);

}  // namespace player
