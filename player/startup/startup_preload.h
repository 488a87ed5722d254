// Work of the start-up that needs no window, begun on threads of its own as
// early as it can be, so that it runs while the toolkit starts and the
// windows are built instead of after them: the media player check and the
// player's GStreamer elements, the stream engine's library, the main window's
// pictures, the font list and the common background picture. What the
// windows do, and in which order, stays the same: they find the work done,
// or wait for the rest of it, where they come to need it.
#pragma once

#include "platform/mediaplayer/playback_check.h"

#include <functional>
#include <future>
#include <thread>

namespace player {

class StartupPreload {
 public:
  // The work that uses the application object (image plugins, the font
  // list). It ends, waiting for it, where this object ends: keep it in a
  // variable made after the application object, so that it ends first.
  class ApplicationWork {
   public:
    ~ApplicationWork();
    ApplicationWork(const ApplicationWork&) = delete;
    ApplicationWork& operator=(const ApplicationWork&) = delete;

   private:
    friend class StartupPreload;
    ApplicationWork();

    std::thread pictures_;
    std::thread background_;
  };

  using PlaybackProbe = std::function<mediaplayer::PlaybackSupport()>;

  // Begins the media player check; made before the application object.
  explicit StartupPreload(PlaybackProbe probe = mediaplayer::CheckPlayback);
  // Waits for the rest of the work: none of it outlives the program's main().
  ~StartupPreload();
  StartupPreload(const StartupPreload&) = delete;
  StartupPreload& operator=(const StartupPreload&) = delete;

  // Begins the rest: the work that needs the application object, and the
  // engine's library, whose loading must not hold up that object's making
  // (while a library loads, every other load waits).
  [[nodiscard]] ApplicationWork ApplicationStarted();

  // The media player check's answer, waiting for it: the start-up check's
  // probe. A failure of the check reaches the caller as from the check itself.
  mediaplayer::PlaybackSupport CheckPlayback();

 private:
  void CheckThenLoad(const PlaybackProbe& probe);

  std::promise<mediaplayer::PlaybackSupport> checked_;
  std::shared_future<mediaplayer::PlaybackSupport> playback_;
  // True once the application object exists; false when the program ends
  // before it did.
  std::promise<bool> applicationStarted_;
  std::future<bool> applicationStartedSeen_ = applicationStarted_.get_future();
  bool applicationStartedSet_ = false;
  std::thread checkThread_;
};

}  // namespace player
