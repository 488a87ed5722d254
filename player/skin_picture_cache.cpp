/*
 * Get either finds a shared future under the key and waits on it, or puts a fresh one there under
 * the lock and decodes outside the lock. Only the first asker decodes; later askers block on its
 * result.
 */
#include "player/skin_picture_cache.h"

#include <exception>

namespace player {

QImage PictureCache::Get(const QString& key, const std::function<QImage()>& decode) {
  std::promise<QImage> decoding;
  std::shared_future<QImage> picture;
  bool decodeHere = false;
  {
    const std::lock_guard lock(mutex_);
    const auto found = pictures_.constFind(key);
    decodeHere = found == pictures_.constEnd();
    picture = decodeHere ? pictures_.insert(key, decoding.get_future().share()).value() : found.value();
  }
  if (!decodeHere) return picture.get();

  QImage decoded;
  try {
    decoded = decode();
  } catch (...) {
    // Whoever waits for this picture meets the same failure; the next asker tries again.
    decoding.set_exception(std::current_exception());
    Forget(key);
    throw;
  }
  decoding.set_value(decoded);
  // A null image still reaches those already waiting, but it leaves the table so that a later Get
  // decodes again.
  if (decoded.isNull()) Forget(key);
  return decoded;
}

void PictureCache::Forget(const QString& key) {
  const std::lock_guard lock(mutex_);
  pictures_.remove(key);
}

}  // namespace player
