/*
 * Writes each screen's name and geometry as one entry of a JSON screens array into screens.json in
 * the given folder, then sets QT_QPA_PLATFORM so the offscreen platform reads that file when the
 * application starts.
 */
#include "tests/player/support/offscreen_screens.h"

#include <QFile>
#include <QStringList>

#include <cstdlib>

namespace player {

bool UseOffscreenScreens(const QString& folder, const std::vector<OffscreenScreen>& screens) {
  QStringList entries;
  for (const OffscreenScreen& screen : screens) {
    const QRect& r = screen.geometry;
    entries << QString(R"({"name": "%1", "x": %2, "y": %3, "width": %4, "height": %5})")
                   .arg(screen.name)
                   .arg(r.x())
                   .arg(r.y())
                   .arg(r.width())
                   .arg(r.height());
  }
  const QString path = folder + "/screens.json";
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray text = QString(R"({"screens": [%1]})").arg(entries.join(", ")).toUtf8();
  // A short write counts as failure, so the platform variable is left untouched whenever the file
  // may be incomplete.
  if (file.write(text) != text.size()) return false;
  file.close();
  setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).toLocal8Bit().constData(), 1);
  return true;
}

}  // namespace player
