#include "player/startup/startup_preload.h"

#include "platform/com/create.h"
#include "platform/net/http_session.h"
#include "player/common/background_picture.h"
#include "player/engine_client/engine_control.h"
#include "player/skin.h"
#include "player/startup/frmSetupVerification.h"

#include <QFontDatabase>

#include <exception>

namespace player {

StartupPreload::StartupPreload(PlaybackProbe probe) : playback_(checked_.get_future().share()) {
  checkThread_ = std::thread([this, probe = std::move(probe)] { CheckThenLoad(probe); });
}

void StartupPreload::CheckThenLoad(const PlaybackProbe& probe) {
  mediaplayer::PlaybackSupport support;
  try {
    support = probe();
  } catch (...) {
    checked_.set_exception(std::current_exception());
    return;
  }
  checked_.set_value(support);
  // The engine and the player's elements are needed only when the main
  // window opens.
  if (!MediaPlayerVersionIsSufficient(support.versionText)) return;
  mediaplayer::LoadPlayerElements();
  if (!applicationStartedSeen_.get()) return;
  com::LoadServerInAdvance(EngineControl::kProgId);
  // The engine asks the catalog service first thing, over HTTP.
  net::LoadHttpLibraryAhead();
}

StartupPreload::ApplicationWork StartupPreload::ApplicationStarted() {
  applicationStarted_.set_value(true);
  applicationStartedSet_ = true;
  return ApplicationWork();
}

StartupPreload::ApplicationWork::ApplicationWork()
    : pictures_([] {
        DecodeMainWindowSkin();
        // Fills the toolkit's font list, as the first text shown would.
        QFontDatabase::families();
      }),
      // The update notice needs the background soon after the skin: decoded
      // beside the skin and the font list, not after them.
      background_([] {
        DecodeResourcePicture();
      }) {}

StartupPreload::ApplicationWork::~ApplicationWork() {
  pictures_.join();
  background_.join();
}

mediaplayer::PlaybackSupport StartupPreload::CheckPlayback() { return playback_.get(); }

StartupPreload::~StartupPreload() {
  if (!applicationStartedSet_) applicationStarted_.set_value(false);
  checkThread_.join();
}

}  // namespace player
