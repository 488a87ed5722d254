// Stepping back through the cached tracks and forward again to the live
// broadcast: the track buttons and their previews, Live, a track chosen in
// the cached tracks dialog, and the advance when a cached track ends.
#include "player/main_window/frmMain.h"

#include "platform/mediaplayer/media_player.h"
#include "player/controls/image_button.h"
#include "player/dialogs/frmGoBack.h"
#include "player/engine_client/qt_host_loop.h"
#include "player/main_window/main_window_link.h"
#include "player/main_window/status_texts.h"
#include "store/files/file_helpers.h"
#include "store/options/cache_texts.h"
#include "store/options/class_options.h"

namespace player {

namespace {

// Cache times are written in this text form when a track is selected, matching the stored ones,
// because the session's cache time is the position that the previous and next lookups start from.
constexpr char kStoredDateFormat[] = "yyyy-MM-dd hh:mm:ss";

// Builds the preview shown on the Previous and Next buttons: one labelled line per field of the
// cached track, with the values as stored.
QString PreviewTooltip(const CachedTrack& track) {
  return QStringLiteral("Artist.......") + track.strArtist + u'\n' + QStringLiteral("Track.......") +
         track.strTrack + u'\n' + QStringLiteral("Station......") + track.strStation + QStringLiteral("\r\n") +
         QStringLiteral("Genre.......") + track.strGenre + QStringLiteral("\r\n") + QStringLiteral("Duration....") +
         track.strDuration + QStringLiteral("\r\n") + QStringLiteral("Bitrate......") + track.strBitRate;
}

}  // namespace

// Looks up the track cached before the current position and sets the Previous and Go Back buttons
// from it. Both are enabled only while power is on, but disabled even when power is off.
bool frmMain::UpdatePreviousTrackButton(CachedTrack* previous) {
  bool found = false;
  // If a call in here throws, Catch handles it, found stays false and the caller's track may be
  // left as it was.
  Catch([&] {
    CachedTrack track;
    found = Options().GetPreviousCacheFile(m_session.CacheTime(), track);
    if (found) {
      pbPreviousTrack->SetCoolTip(PreviewTooltip(track));
      if (pbPower->Checked()) {
        pbPreviousTrack->SetEnabled(true);
        pbGoBack->SetEnabled(true);
      }
    } else {
      pbPreviousTrack->SetCoolTip(QStringLiteral("Play the previous track"));
      pbPreviousTrack->SetEnabled(false);
      RecordSet rows;
      Options().GetCachedFileList(rows);
      // Go Back stays usable with no earlier track as long as the cached list is a table, because
      // its dialog lists every cached track.
      if (!rows.IsTable()) pbGoBack->SetEnabled(false);
    }
    // The caller gets the track even when none was found; the click handlers test its file path,
    // which is empty when nothing was found.
    if (previous) *previous = track;
  });
  return found;
}

// Sets Next and Live from the track cached after the position. There are three cases: a later
// track exists, the position is the newest cached track, or the live broadcast plays and nothing
// lies ahead.
bool frmMain::UpdateNextTrackButton(CachedTrack* next) {
  bool found = false;
  Catch([&] {
    CachedTrack track;
    found = Options().GetNextCacheFile(m_session.CacheTime(), track);
    if (found) {
      pbNextTrack->SetCoolTip(PreviewTooltip(track));
      if (pbPower->Checked()) {
        pbNextTrack->SetEnabled(true);
        pbLive->SetEnabled(true);
      }
    } else if (!m_session.CacheTime().isEmpty()) {
      // The newest cached track is the position: Next and Live return to the
      // live broadcast, as Live does from any cached position.
      pbNextTrack->SetCoolTip(QStringLiteral("Return to the live broadcast"));
      if (pbPower->Checked()) {
        pbNextTrack->SetEnabled(true);
        pbLive->SetEnabled(true);
      }
    } else {
      pbNextTrack->SetCoolTip(QStringLiteral("Play the next track"));
      pbNextTrack->SetEnabled(false);
      pbLive->SetEnabled(false);
    }
    if (next) *next = track;
  });
  return found;
}

// The message comes first because it clears the artist, track and bitrate labels. Those labels are
// then filled for the chosen track.
void frmMain::PlayCachedNeighbour(const CachedTrack& track, const QString& strMessage) {
  DisplayMessage(strMessage);
  m_session.SelectCachedTrack(track.strCacheTime);
  ShownWebPage = track.strStationWebAddress;
  lblStation->setToolTip(track.strStationWebAddress);
  ShownStation = track.strStation;
  lblBitrate->setText(track.strBitRate);
  ShowArtistAndTrack(track.strArtist, track.strTrack);
  // Set before play so that the Playing state brings back the labels the message hid, even if no
  // buffering state comes first.
  AwaitingPlay = true;
  wmp1->setURL(track.strFilePath);
  wmp1->controls().play();
}

void frmMain::pbPreviousTrack_Click() {
  CachedTrack previous;
  UpdatePreviousTrackButton(&previous);
  if (!previous.strFilePath.isEmpty()) PlayCachedNeighbour(previous, QStringLiteral("Loading previous track..."));
}

// An empty file path means nothing was found; from a cached position Next then goes on to Live.
void frmMain::pbNextTrack_Click() {
  CachedTrack next;
  UpdateNextTrackButton(&next);
  if (next.strFilePath.isEmpty()) {
    // The newest cached track is followed by the live broadcast.
    if (!m_session.CacheTime().isEmpty()) pbLive_Click();
    return;
  }
  PlayCachedNeighbour(next, QStringLiteral("Loading next track..."));
}

void frmMain::pbLive_Click() {
  // Live does nothing while the live broadcast is already selected.
  if (m_session.CacheTime().isEmpty()) return;
  switch (m_session.LiveBroadcast()) {
    case Broadcast::OnAir: ReturnToRelay(); return;
    case Broadcast::Tuning:
      // No relay is fed yet: nothing plays until the station arrives, and
      // then its broadcast does.
      m_session.EndPlay(PlayMode::Tuning);
      AwaitingPlay = false;
      wmp1->controls().stop();
      lblStation->setText(QStringLiteral("Connecting..."));
      DisplayMessage(ShortenedStationName(m_session.StationName()), {.bTuning = true, .bClearStationText = false});
      ShownStation = m_session.StationName();
      return;
    case Broadcast::None:
      // No station plays: the message says why.
      m_session.EndPlay(PlayMode::Off);
      AwaitingPlay = false;
      wmp1->controls().stop();
      DisplayMessage(StationOffline ? kOfflineMessage : QStringLiteral("Select a station to begin."));
      return;
  }
}

void frmMain::ReturnToRelay() {
  // A dropped connection is reported before an offline station; with neither, the return goes
  // ahead with the plain message.
  if (ConnectionDropped) {
    DisplayMessage(kDroppedMessage);
  } else if (StationOffline) {
    DisplayMessage(kOfflineMessage);
  } else {
    DisplayMessage(QStringLiteral("Returning to live broadcast..."));
  }
  // A track the user chooses while messages run is the latest choice: it plays instead.
  if (!DoEventsKeeping(m_session.Selection())) return;

  // The selection is read again after SelectLive, so PlayRelay gives way only to a choice made
  // after this one.
  m_session.SelectLive();
  AwaitingPlay = false;
  ShowLiveBroadcastLabels();
  PlayRelay(m_session.Selection());
}

// Restores the live broadcast's labels from the session and from the last artist and track the
// engine reported.
void frmMain::ShowLiveBroadcastLabels() {
  lblBitrate->setText(QStringLiteral("%1K/sec").arg(m_session.Bitrate()));
  ShownWebPage = m_session.StationWebPage();
  lblStation->setToolTip(m_session.StationWebPage());
  ShownStation = m_session.StationName();
  ShowArtistAndTrack(LiveArtist, LiveTrack);
}

void frmMain::LoadCachedFile(const QDateTime& dtCacheTime, const QString& strStationWebPage,
                             const QString& strStation, qint32 lBitrate, const QString& strArtist,
                             const QString& strTrack, const QString& strFilePath) {
  EntryScope scope(*this);
  // A cached file without data is still selected as a gone track, so the position stays cached and
  // Next and Live start from it.
  if (!FileHasData(strFilePath)) {
    // Only what the media player plays stops: the engine goes on streaming
    // and recording, and Live returns to its broadcast.
    DisplayMessage(kMissingTrackMessage, {.bBeep = true});
    m_session.SelectGoneCachedTrack(dtCacheTime.toString(QLatin1String(kStoredDateFormat)));
    AwaitingPlay = false;
    wmp1->controls().stop();
    return;
  }
  DisplayMessage(QStringLiteral("Loading track selection..."));
  m_session.SelectCachedTrack(dtCacheTime.toString(QLatin1String(kStoredDateFormat)));

  ShownWebPage = strStationWebPage;
  lblStation->setToolTip(strStationWebPage);
  ShownStation = strStation;
  // Unlike the Previous and Next path, the bitrate comes in as a number and is turned into text
  // here.
  lblBitrate->setText(CacheBitrateText(lBitrate));
  ShowArtistAndTrack(strArtist, strTrack);

  AwaitingPlay = true;
  wmp1->setURL(strFilePath);
  wmp1->controls().play();
}

void frmMain::pbGoBack_Click() {
  frmGoBack dialog(MakeMainWindowLink(*this), this);
  dialog.exec();
}

// The timer is started when the player stops a cached track. It stops itself so that it fires
// once, and it advances only if power is still on.
void frmMain::tmrDelayedNextTrack_Timer() {
  tmrDelayedNextTrack.stop();
  if (pbPower->Checked()) pbNextTrack_Click();
}

// Each label is repainted at once so its text shows before control returns to the event loop.
void frmMain::ShowArtistAndTrack(const QString& strArtist, const QString& strTrack) {
  Catch([&] {
    lblArtist->setText(strArtist);
    lblArtist->repaint();
    lblTrack->setText(strTrack);
    lblTrack->repaint();
  });
}

}  // namespace player
