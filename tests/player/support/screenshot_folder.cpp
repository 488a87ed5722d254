/*
 * Builds the path under TOLVARINE_BINARY_DIR and makes every missing level with mkpath.
 */
#include "tests/player/support/screenshot_folder.h"

#include <QDir>

namespace player {

QString ScreenshotFolder(const QString& below) {
  QString folder = qEnvironmentVariable("TOLVARINE_BINARY_DIR") + "/screenshots/";
  if (!below.isEmpty()) folder += below + "/";
  QDir().mkpath(folder);
  return folder;
}

}  // namespace player
