// Station start, the engine's events, the media player's events and the
// status display.
#include "player/main_window/frmMain.h"

#include "platform/mediaplayer/media_player.h"
#include "player/common/message_box.h"
#include "player/common/screen_pointer.h"
#include "player/controls/image_button.h"
#include "player/engine_client/engine_control.h"
#include "player/engine_client/qt_host_loop.h"
#include "player/main_window/status_texts.h"
#include "player/tray/frmSysTray.h"
#include "store/failure_log.h"
#include "store/options/class_options.h"

namespace player {

namespace {

constexpr char kStoredDateFormat[] = "yyyy-MM-dd hh:mm:ss";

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
    // The choice this tuning is for: a later choice made while this one
    // lets messages run takes over, and this one stops where it is.
    const quint64 choice = m_session.Choice();
    EndPlayForStationChange();
    DoEvents();
    mnuCategory_AllClosed();
    repaint();
    DoEvents();

    // A track chosen while messages ran ends with the stop as well.
    EndPlayForStationChange();
    wmp1->controls().stop();
    tmrStationScroll.stop();
    lblStation->setText(QStringLiteral("Connecting..."));
    DoEvents();

    DisplayMessage(ShortenedStationName(m_session.StationName()),
                   {.bStop = true, .bVisibleStop = false, .bTuning = true, .bClearStationText = false});
    // A cached track chosen while the engine stopped is the user's latest
    // choice: it plays on when the station arrives. One chosen before the
    // media player stopped has ended with it.
    if (m_session.Mode() != PlayMode::Cached) EndPlayForStationChange();
    ShowWhatPlays();

    DoEvents();
    if (m_session.Choice() != choice) return;
    m_session.StationRequested();
    m_session.Engine().RequestStationURL(m_session.StationName(), m_session.Bitrate());
  });
}

void frmMain::EndPlayForStationChange() {
  // From here on a stop of the media player ends no cached track: the
  // station change never advances to the next one.
  m_session.TuningStarted();
  m_session.EndPlay(PlayMode::Tuning);
}

void frmMain::EndPlayForOfflineStation() {
  // A track chosen while the station tuned ends as well: there is no
  // broadcast behind it for Live and Next to return to.
  StationOffline = true;
  AwaitingPlay = false;
  m_session.StationGone();
  m_session.EndPlay(PlayMode::Off);
}

void frmMain::TolvarineStream_OnHaveStationURL(const QString& strStationURL) {
  Catch([&] {
    // An answer to an earlier choice: the user has chosen again since.
    if (!m_session.TakeStationAddress()) {
      qCInfo(lcTolvarine, "A station address for an earlier choice was dropped");
      return;
    }
    const quint64 choice = m_session.Choice();
    DoEvents();
    if (m_session.Choice() != choice || !pbPower->Checked()) return;
    if (!strStationURL.isEmpty()) {
      // A cached track chosen while the station tuned keeps its own station line.
      if (m_session.CacheTime().isEmpty()) ShownStation = m_session.StationName();
      StartStation(strStationURL);
    } else {
      EndPlayForOfflineStation();
      DisplayMessage(kOfflineMessage, {.bStop = true, .bBeep = true, .bVisibleStop = false});
    }
  });
}

void frmMain::StartStation(const QString& strURL) {
  Catch([&] {
    const quint64 choice = m_session.Choice();
    m_session.HandSettingsToEngine(pbRecord->Checked());
    DoEvents();
    // The user chose again while messages ran: that choice tunes in its own station.
    if (m_session.Choice() != choice) return;
    m_session.StreamStarted();
    m_session.Engine().StartStream(strURL);

    pbPower->SetLocked(false);
    SetCanExit(true);
    SetScreenPointer(ScreenPointer::Default);
  });
}

void frmMain::TolvarineStream_OnNewStation(const QString& /*strStationID*/, const QString& strStationWebPage,
                                           qint32 lBitrate, qint32 lServerPort) {
  Catch([&] {
    DoEvents();
    if (!m_session.FromCurrentStream() || !pbPower->Checked()) return;
    RelayPort = lServerPort;
    if (SysTray) SysTray->SetFlashIcon(false);
    ConnectionDropped = false;
    StationOffline = false;
    // The station is on the air, also when a cached track chosen while it
    // tuned plays on: its web page goes with the tracks it caches and with a
    // return to live, and it joins the recent stations.
    m_session.StationOnAir();
    Options().AppendToRecentList(m_session.StationName(), m_session.Bitrate());
    m_session.SetStationWebPage(strStationWebPage);
    // A cached track that plays goes on playing; only the live broadcast switches.
    if (!m_session.CacheTime().isEmpty()) return;
    lblBitrate->setText(QStringLiteral("%1K/sec").arg(lBitrate));
    m_session.SetMode(PlayMode::Live);
    ShownWebPage = strStationWebPage;
    lblStation->setToolTip(strStationWebPage);
    AwaitingPlay = false;
    // A track the user chooses while messages run is the latest choice: it
    // plays, and the live broadcast waits for Live.
    const quint64 live = m_session.Selection();
    if (DoEventsKeeping(live)) PlayRelay(live);
  });
}

void frmMain::TolvarineStream_OnNewMedia(const QString& strArtist, const QString& strTrack) {
  Catch([&] {
    DoEvents();
    if (!m_session.FromCurrentStream() || !pbPower->Checked()) return;
    if (SysTray) SysTray->SetFlashIcon(false);
    LiveArtist = strArtist;
    LiveTrack = strTrack;
    if (m_session.CacheTime().isEmpty()) ShowArtistAndTrack(LiveArtist, LiveTrack);
  });
}

void frmMain::TolvarineStream_OnFileCached(const QString& strFile, const QString& strArtist, const QString& strTrack,
                                          const QString& strGenre, const QString& strStationName,
                                          qint32 lDurationSec, qint32 lBitrate, qint32 lFileSizeBytes) {
  Catch([&] {
    DoEvents();
    if (lDurationSec <= 0 || !m_session.HasStore()) return;
    // Cache times are whole seconds and tell the tracks apart: a track
    // finished in the same second as the newest one gets the next second.
    QDateTime cacheTime = QDateTime::currentDateTime();
    cacheTime.setTime(QTime(cacheTime.time().hour(), cacheTime.time().minute(), cacheTime.time().second()));
    CachedTrack newest;
    if (Options().GetPreviousCacheFile(QString(), newest)) {
      const QDateTime newestTime = QDateTime::fromString(newest.strCacheTime, QLatin1String(kStoredDateFormat));
      if (newestTime.isValid() && cacheTime <= newestTime) cacheTime = newestTime.addSecs(1);
    }
    Options().AddCachedFile(cacheTime, strFile, strArtist, strTrack, strGenre, strStationName,
                            m_session.StationWebPage(), lDurationSec, lBitrate, lFileSizeBytes);
    if (pbPower->Checked()) ShowWhatPlays();
  });
}

void frmMain::TolvarineStream_OnFileDeleted(const QString& strFile) {
  Catch([&] {
    DoEvents();
    if (!m_session.HasStore()) return;
    Options().DeleteCachedFile(strFile);
    if (pbPower->Checked()) ShowWhatPlays();
  });
}

void frmMain::TolvarineStream_OnConnectionDropped() {
  DoEvents();
  if (!m_session.FromCurrentStream() || !pbPower->Checked()) return;
  if (SysTray) SysTray->SetFlashIcon(true);
  AwaitingPlay = false;
  ConnectionDropped = true;
  // Only the live broadcast is cut; a cached position (also one whose track
  // was gone) keeps its display, and Live tells of the drop.
  if (m_session.CacheTime().isEmpty()) {
    m_session.SetMode(PlayMode::Tuning);
    wmp1->controls().stop();
    DisplayMessage(kDroppedMessage, {.bVisibleStop = false});
  }
}

void frmMain::TolvarineStream_OnStationOffline() {
  // The station of an earlier choice: the user has chosen again since.
  if (!m_session.TakeStationOffline()) {
    qCInfo(lcTolvarine, "A station-offline report for an earlier choice was dropped");
    return;
  }
  const quint64 choice = m_session.Choice();
  DoEvents();
  if (m_session.Choice() != choice || !pbPower->Checked()) return;
  if (SysTray) SysTray->SetFlashIcon(true);
  // The engine has given the station up.
  EndPlayForOfflineStation();
  wmp1->controls().stop();
  DisplayMessage(kOfflineMessage, {.bBeep = true, .bVisibleStop = false});
  pbPower->SetLocked(false);
  SetCanExit(true);
}

void frmMain::ReconnectPlayer() {
  // Only while the engine streams is there a relay to return to; after a
  // quick run of errors the return waits for the end of a one-second pause.
  if (!m_session.MayReturnToRelayNow()) return;
  // A cached track that failed gives way to the live broadcast, and the
  // window says so.
  if (!m_session.CacheTime().isEmpty()) {
    m_session.SelectLive();
    ShowLiveBroadcastLabels();
  }
  // A track the user chooses while messages run is the latest choice: it plays instead.
  const quint64 selection = m_session.Selection();
  wmp1->controls().stop();
  if (DoEventsKeeping(selection)) PlayRelay(selection);
}

void frmMain::PlayRelay(quint64 selection) {
  wmp1->setURL(RelayURL());
  if (!DoEventsKeeping(selection)) return;
  wmp1->controls().play();
  DoEvents();
}

bool frmMain::DoEventsKeeping(quint64 selection) {
  DoEvents();
  return m_session.Selection() == selection;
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
      if (pbPower->Checked() && m_session.Mode() == PlayMode::Cached) tmrDelayedNextTrack.start();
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
      m_bPlaybackStarted = true;
      ShowWhatPlays();
      break;
    case mediaplayer::kPlayStateBuffering: AwaitingPlay = true; break;
    default: break;
  }
}

void frmMain::wmp1_StatusChange() {
  if (!tmrStationScroll.isActive()) lblStation->setText(wmp1->status());
  DoEvents();
}

void frmMain::DisplayMessage(const QString& strMessage, const MessageFlags& flags) {
  EntryScope scope(*this);
  Catch([&] {
    const auto& [bStop, bBeep, bVisibleStop, bTuning, bClearStationText] = flags;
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

      // What played ends with the stop, also a track chosen while messages
      // ran, so that the stop advances to no other; a station change is
      // tuning already.
      if (m_session.Mode() != PlayMode::Tuning) m_session.SetMode(PlayMode::Off);
      wmp1->controls().stop();
      m_session.StreamStopped();
      m_session.Engine().StopStream();
      // The station line stops with what played, but scrolls on for a track
      // the user chose while the engine stopped.
      ShowWhatPlays();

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
