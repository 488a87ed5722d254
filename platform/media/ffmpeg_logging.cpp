/*
 * Lowers FFmpeg's log level to fatal once, however many callers ask.
 */
#include "platform/media/ffmpeg_handles.h"

#include <mutex>

namespace media::detail {

void QuietLogging() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

}  // namespace media::detail
