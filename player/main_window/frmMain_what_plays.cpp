// What the window shows of what plays, decided in one place from the station
// session: the "Live" or "Cached" caption, the track buttons with their
// tips and previews, and the station line's scroll. The handlers change what
// plays; the session announces it and the window shows it from here.
#include "player/main_window/frmMain.h"

#include "player/controls/image_button.h"

#include <QPalette>

namespace player {

void frmMain::ShowWhatPlays() {
  Catch([&] {
    const PlayMode mode = m_session.Mode();
    const bool power = pbPower->Checked();

    // The caption names what plays; with nothing playing a message stands in its place.
    if (mode == PlayMode::Cached || mode == PlayMode::Live) {
      SetLiveCaption(mode == PlayMode::Cached);
    } else {
      lblLive->clear();
    }

    if (m_session.HasStore()) {
      UpdatePreviousTrackButton();
      UpdateNextTrackButton();
    }

    // The station line scrolls once the player plays what is selected, and
    // goes on while the engine reconnects the live broadcast; it stops when
    // nothing plays any more.
    const bool selected = power && (mode == PlayMode::Live || mode == PlayMode::Cached);
    const bool reconnecting =
        power && mode == PlayMode::Tuning && m_session.LiveBroadcast() == Broadcast::OnAir;
    if (!selected && !reconnecting) m_bPlaybackStarted = false;
    if (selected && m_bPlaybackStarted) {
      if (!tmrStationScroll.isActive()) tmrStationScroll.start();
    } else if (!reconnecting) {
      tmrStationScroll.stop();
    }
  });
}

void frmMain::SetLiveCaption(bool bCached) {
  QPalette palette = lblLive->palette();
  palette.setColor(QPalette::WindowText, bCached ? QColor(255, 0, 0) : QColor(128, 128, 128));
  lblLive->setPalette(palette);
  lblLive->setText(bCached ? QStringLiteral("Cached") : QStringLiteral("Live"));
}

}  // namespace player
