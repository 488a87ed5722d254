// Pictures decoded at most once per process, whichever thread asks first:
// the start-up decodes the main window's pictures on a thread of its own
// while the windows ask for them on theirs. A second asker waits for the
// first one's picture instead of decoding it again. A picture that could not
// be decoded is not kept: the next asker tries again.
#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <functional>
#include <future>
#include <mutex>

namespace player {

class PictureCache {
 public:
  QImage Get(const QString& key, const std::function<QImage()>& decode);

 private:
  void Forget(const QString& key);

  std::mutex mutex_;
  QHash<QString, std::shared_future<QImage>> pictures_;
};

}  // namespace player
