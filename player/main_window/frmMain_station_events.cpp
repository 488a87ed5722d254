// Station start, the engine's events, the media player's events and the
// status display.
#include "player/main_window/frmMain.h"

#include "player/common/message_box.h"
#include "player/common/screen_pointer.h"
#include "player/controls/image_button.h"
#include "player/engine_client/engine_control.h"
#include "player/engine_client/qt_host_loop.h"
#include "player/tray/frmSysTray.h"
#include "platform/mediaplayer/media_player.h"
#include "store/options/class_options.h"

#include <QElapsedTimer>
#include <QTimer>

namespace player {

namespace {

const QString kOfflineMessage =
    QStringLiteral("The requested station is currently offline.  Please choose another station.");
const QString kDroppedMessage = QStringLiteral("Connection Dropped.  Attempting to re-connect...");
constexpr char kStoredDateFormat[] = "yyyy-MM-dd hh:mm:ss";
// The media player goes back to the relay at most this often after errors.
constexpr qint64 kReconnectPauseMs = 1000;

qint64 MonotonicMs() {
  static QElapsedTimer clock = [] {
    QElapsedTimer started;
    started.start();
    return started;
  }();
  return clock.elapsed();
}

}  // namespace

QString frmMain::RelayURL() const { return QStringLiteral("http://127.0.0.1:%1").arg(RelayPort); }

void frmMain::SetPlayingControlsEnabled(bool bEnabled) {
  for (ImageButton* button : {pbRecord, pbVolUp, pbMute, pbVolDown, pbNextTrack, pbLive, pbGoBack, pbPreviousTrack,
                              pbCapture, pbStation}) {
    button->SetEnabled(bEnabled);
  }
  for (ImageButton* level : pbVolLevel) level->SetEnabled(bEnabled);
}

void frmMain::mnuStation_MenuItemSelected() {
  EntryScope scope(*this);
  Catch([this] {
    DoEvents();
    mnuCategory_AllClosed();
    repaint();
    DoEvents();

    wmp1->controls().stop();
    tmrStationScroll.stop();
    lblStation->setText(QStringLiteral("Connecting..."));
    DoEvents();

    DisplayMessage(ShortenedStationName(g_strCurrentStationName), true, false, false, true, false);

    m_CurrentCacheTime.clear();
    UpdatePreviousTrackButton();
    UpdateNextTrackButton();

    DoEvents();
    TolvarineStream->RequestStationURL(g_strCurrentStationName, g_lCurrentBitrate);
  });
}

void frmMain::TolvarineStream_OnHaveStationURL(const QString& strStationURL) {
  Catch([&] {
    DoEvents();
    if (!pbPower->Checked()) return;
    if (!strStationURL.isEmpty()) {
      ShownStation = g_strCurrentStationName;
      StartStation(strStationURL);
    } else {
      DisplayMessage(kOfflineMessage, true, true, false);
    }
  });
}

void frmMain::StartStation(const QString& strURL) {
  Catch([&] {
    TolvarineStream->SetWorkingDirectory(g_Options->WorkingDirectory());
    const qint32 maxRewindSpace = g_Options->MaxRewindSpace();
    TolvarineStream->SetRewindCacheEnabled(maxRewindSpace > 0 ? -1 : 0, maxRewindSpace);
    TolvarineStream->SetOutputFormat(g_Options->OutputFormat());
    TolvarineStream->SetRecordDirectory(g_Options->RecordDirectory());
    TolvarineStream->SetRecordEnabled(pbRecord->Checked() ? -1 : 0);
    DoEvents();

    TolvarineStream->ClearInclusionArtists();
    TolvarineStream->ClearExclusionArtists();
    qint16 restrictionType = 0;
    QStringList artists;
    g_Options->GetRestrictionArtists(restrictionType, artists);
    if (artists.size() > 1 && restrictionType != 0) {
      for (qsizetype i = 1; i < artists.size(); ++i) {
        if (restrictionType == 1) {
          TolvarineStream->AddInclusionArtist(artists[i]);
        } else if (restrictionType == 2) {
          TolvarineStream->AddExclusionArtist(artists[i]);
        }
      }
    }

    DoEvents();
    m_bStreamRunning = true;
    TolvarineStream->StartStream(strURL);

    pbPower->SetLocked(false);
    SetCanExit(true);
    SetScreenPointer(ScreenPointer::Default);
  });
}

void frmMain::TolvarineStream_OnNewStation(const QString& /*strStationID*/, const QString& strStationWebPage,
                                           qint32 lBitrate, qint32 lServerPort) {
  Catch([&] {
    DoEvents();
    if (!pbPower->Checked()) return;
    RelayPort = lServerPort;
    if (SysTray) SysTray->SetFlashIcon(false);
    ConnectionDropped = false;
    StationOffline = false;
    // A cached track that plays goes on playing; only the live broadcast switches.
    if (!m_CurrentCacheTime.isEmpty()) return;
    UpdatePreviousTrackButton();
    UpdateNextTrackButton();
    lblBitrate->setText(QStringLiteral("%1K/sec").arg(lBitrate));
    SetLiveCaption(false);
    g_Options->AppendToRecentList(g_strCurrentStationName, g_lCurrentBitrate);
    g_strCurrentStationWebPage = strStationWebPage;
    ShownWebPage = strStationWebPage;
    lblStation->setToolTip(strStationWebPage);
    AwaitingPlay = false;
    DoEvents();
    wmp1->setURL(RelayURL());
    DoEvents();
    wmp1->controls().play();
    DoEvents();
  });
}

void frmMain::TolvarineStream_OnNewMedia(const QString& strArtist, const QString& strTrack) {
  Catch([&] {
    DoEvents();
    if (!pbPower->Checked()) return;
    if (SysTray) SysTray->SetFlashIcon(false);
    LiveArtist = strArtist;
    LiveTrack = strTrack;
    if (m_CurrentCacheTime.isEmpty()) ShowArtistAndTrack(LiveArtist, LiveTrack);
  });
}

void frmMain::TolvarineStream_OnFileCached(const QString& strFile, const QString& strArtist, const QString& strTrack,
                                          const QString& strGenre, const QString& strStationName,
                                          qint32 lDurationSec, qint32 lBitrate, qint32 lFileSizeBytes) {
  Catch([&] {
    DoEvents();
    if (lDurationSec <= 0 || !g_Options) return;
    // Cache times are whole seconds and tell the tracks apart: a track
    // finished in the same second as the newest one gets the next second.
    QDateTime cacheTime = QDateTime::currentDateTime();
    cacheTime.setTime(QTime(cacheTime.time().hour(), cacheTime.time().minute(), cacheTime.time().second()));
    CachedTrack newest;
    if (g_Options->GetPreviousCacheFile(QString(), newest)) {
      const QDateTime newestTime = QDateTime::fromString(newest.strCacheTime, QLatin1String(kStoredDateFormat));
      if (newestTime.isValid() && cacheTime <= newestTime) cacheTime = newestTime.addSecs(1);
    }
    g_Options->AddCachedFile(cacheTime, strFile, strArtist, strTrack, strGenre, strStationName,
                             g_strCurrentStationWebPage, lDurationSec, lBitrate, lFileSizeBytes);
    if (pbPower->Checked()) {
      UpdatePreviousTrackButton();
      UpdateNextTrackButton();
    }
  });
}

void frmMain::TolvarineStream_OnFileDeleted(const QString& strFile) {
  Catch([&] {
    DoEvents();
    if (!g_Options) return;
    g_Options->DeleteCachedFile(strFile);
    if (pbPower->Checked()) {
      UpdatePreviousTrackButton();
      UpdateNextTrackButton();
    }
  });
}

void frmMain::TolvarineStream_OnConnectionDropped() {
  DoEvents();
  if (!pbPower->Checked()) return;
  if (SysTray) SysTray->SetFlashIcon(true);
  AwaitingPlay = false;
  ConnectionDropped = true;
  if (lblLive->text() != QLatin1String("Cached")) {
    wmp1->controls().stop();
    DisplayMessage(kDroppedMessage, false, false, false, false, true);
  }
}

void frmMain::TolvarineStream_OnStationOffline() {
  DoEvents();
  if (!pbPower->Checked()) return;
  if (SysTray) SysTray->SetFlashIcon(true);
  AwaitingPlay = false;
  wmp1->controls().stop();
  StationOffline = true;
  // The engine has given the station up.
  m_bStreamRunning = false;
  DisplayMessage(kOfflineMessage, false, true, false, false, true);
  pbPower->SetLocked(false);
  SetCanExit(true);
}

void frmMain::ReconnectPlayer() {
  // Only while the engine streams is there a relay to return to; after a
  // quick run of errors the return waits for the end of a one-second pause.
  if (!m_bStreamRunning) return;
  const qint64 now = MonotonicMs();
  if (m_lastReconnectMs >= 0 && now - m_lastReconnectMs < kReconnectPauseMs) {
    if (!m_bReconnectScheduled) {
      m_bReconnectScheduled = true;
      QTimer::singleShot(kReconnectPauseMs - (now - m_lastReconnectMs), this, [this] {
        m_bReconnectScheduled = false;
        RunEntryPoint([this] { ReconnectPlayer(); });
      });
    }
    return;
  }
  m_lastReconnectMs = now;
  wmp1->controls().stop();
  DoEvents();
  wmp1->setURL(RelayURL());
  DoEvents();
  wmp1->controls().play();
  DoEvents();
}

void frmMain::wmp1_Error() {
  DoEvents();
  ReconnectPlayer();
}

void frmMain::wmp1_MediaError() {
  DoEvents();
  ReconnectPlayer();
}

void frmMain::wmp1_OpenStateChange(int /*NewState*/) { DoEvents(); }

void frmMain::wmp1_PlayStateChange(int NewState) {
  DoEvents();
  switch (NewState) {
    case mediaplayer::kPlayStateStopped:
      AwaitingPlay = false;
      if (pbPower->Checked() && lblLive->text() == QLatin1String("Cached")) tmrDelayedNextTrack.start();
      break;
    case mediaplayer::kPlayStatePlaying:
      if (!AwaitingPlay) break;
      lblTuning->hide();
      lblMessage->clear();
      lblMessage->hide();
      lblArtist->show();
      lblTrack->show();
      lblLive->show();
      lblBitrate->show();
      pbNote->setVisible(!lblTrack->text().isEmpty());
      if (pbPower->Checked()) tmrStationScroll.start();
      break;
    case mediaplayer::kPlayStateBuffering: AwaitingPlay = true; break;
    default: break;
  }
}

void frmMain::wmp1_StatusChange() {
  if (!tmrStationScroll.isActive()) lblStation->setText(wmp1->status());
  DoEvents();
}

void frmMain::DisplayMessage(const QString& strMessage, bool bStop, bool bBeep, bool bVisibleStop, bool bTuning,
                             bool bClearStationText) {
  EntryScope scope(*this);
  Catch([&] {
    lblArtist->clear();
    lblArtist->hide();
    lblTrack->clear();
    lblTrack->hide();
    if (bClearStationText) lblStation->clear();
    SetLiveCaption(false);
    lblLive->clear();
    lblLive->hide();
    lblBitrate->clear();
    lblBitrate->hide();
    pbNote->hide();
    lblTuning->setVisible(bTuning);
    lblMessage->setText(strMessage);
    lblMessage->show();
    lblMessage->repaint();

    if (bStop) {
      AwaitingPlay = false;
      const ScreenPointer remembered = CurrentScreenPointer();
      pbPower->SetLocked(true);
      SetCanExit(false);
      SetScreenPointer(ScreenPointer::Hourglass);
      DoEvents();

      wmp1->controls().stop();
      m_bStreamRunning = false;
      TolvarineStream->StopStream();
      tmrStationScroll.stop();

      if (bVisibleStop) {
        pbPower->SetChecked(false);
        SetPlayingControlsEnabled(false);
      }
      SetScreenPointer(remembered);
      pbPower->SetLocked(false);
      SetCanExit(true);
    }
    if (bBeep) SystemBeep();
  });
}

}  // namespace player
