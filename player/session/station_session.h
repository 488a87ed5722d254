// StationSession: the player's state in one station session, apart from any
// window. It holds the engine control, the media player and the store; the
// station chosen (name, bitrate and the live station's web page) and where its
// live broadcast stands; what plays (the play mode and the cache time of a
// cached track); and the busy state that keeps a close from cutting into a
// start or a stop.
//
// Every way of choosing a station goes through ChooseStation, which numbers
// the choice: the engine answers a station request long after it was made,
// and an answer that belongs to an earlier choice (the user has moved on) is
// dropped instead of starting the wrong station. Every choice of the user also
// drops a return to the relay still waiting after a media player error.
//
// The main window keeps the handlers of its controls and of the engine's and
// the media player's events, and shows what the session announces; the
// menus, the dialogs and the notification-area icon are handed the session
// (or a narrow interface over it), never the main window.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

class classOptions;

namespace mediaplayer {
class MediaPlayer;
}

namespace player {

class EngineControl;

// What the player plays.
enum class PlayMode {
  Off,     // nothing plays or is being tuned: power off, no station yet, the station is offline, or
           // the cached track chosen was gone (the engine streams on; Live returns to its broadcast)
  Tuning,  // a station change or a reconnect is under way
  Live,    // the live broadcast is selected
  Cached,  // a cached track is selected
};

// Where the chosen station's live broadcast stands, whatever the player plays.
enum class Broadcast {
  None,    // no station chosen, or it is offline: there is no live broadcast to return to
  Tuning,  // the station is being stopped, looked up or started, and has not been announced yet
  OnAir,   // the engine announced the station: its relay is fed
};

class StationSession : public QObject {
  Q_OBJECT

 public:
  explicit StationSession(QObject* parent = nullptr);
  ~StationSession() override;
  StationSession(const StationSession&) = delete;
  StationSession& operator=(const StationSession&) = delete;

  // ---- The engine control, the media player and the store ----
  // Creates the engine control; throws EngineLoadError when it cannot.
  EngineControl& LoadEngine();
  // Releases the engine control, which stops its stream and joins its threads;
  // events still on their way are dropped.
  void ReleaseEngine();
  bool HasEngine() const { return engine_ != nullptr; }
  // The engine control; a failure when there is none.
  EngineControl& Engine() const;
  mediaplayer::MediaPlayer& Player() const { return *player_; }
  // Opens the per-user database (its folder must exist) and writes the defaults.
  void OpenStore();
  void CloseStore();
  bool HasStore() const { return store_ != nullptr; }
  // The store; a failure when it is not open.
  classOptions& Store() const;

  // ---- The station chosen ----
  const QString& StationName() const { return stationName_; }
  qint32 Bitrate() const { return bitrate_; }  // kbit/s
  // The web page of the live station, kept with every cached track.
  const QString& StationWebPage() const { return stationWebPage_; }
  void SetStationWebPage(const QString& webPage) { stationWebPage_ = webPage; }
  // The one way a station is chosen (station menus, favourites, recent
  // stations, search, preset keys, power-on): it becomes the chosen station
  // under a new choice number. The caller then has it tuned in.
  void ChooseStation(const QString& name, qint32 bitrate);
  // No station is chosen any more (power off): answers still on their way
  // belong to an earlier choice.
  void ForgetStation();
  // The number of the current choice; it grows with every choice.
  quint64 Choice() const { return choice_; }
  // Asks the main window to tune in the chosen station now (a choice made
  // without the station menus open, such as from the search dialog).
  void RequestTuning() { emit TuningRequested(); }

  // ---- Which answers of the engine belong to the current choice ----
  // The station of the current choice was asked of the directory (it tunes).
  void StationRequested();
  // A station address arrived: true when it answers the current choice's
  // request, which it ends; false when it belongs to an earlier choice.
  bool TakeStationAddress();
  // "Station offline" arrived: true when it answers the current choice's
  // request (which it ends) or comes from the current choice's stream.
  bool TakeStationOffline();
  // An event of the stream (new station, new title, dropped connection)
  // comes from the stream started for the current choice.
  bool FromCurrentStream() const;
  // The engine stream was started for the current choice, or stopped.
  void StreamStarted();
  void StreamStopped();
  bool StreamRunning() const { return streamChoice_ != 0; }

  // ---- The live broadcast ----
  Broadcast LiveBroadcast() const { return broadcast_; }
  // The chosen station is being tuned in (a station change has begun).
  void TuningStarted();
  // The engine announced the current stream's station: its relay is fed.
  void StationOnAir();
  // The station of the current choice is offline: the stream is given up.
  void StationGone();

  // ---- What plays ----
  // Every change of what plays (mode or position) is announced with
  // WhatPlaysChanged, and numbered: a handler that lets messages run before
  // it plays something goes on only while its selection is still the latest.
  PlayMode Mode() const { return mode_; }
  void SetMode(PlayMode mode);
  quint64 Selection() const { return selection_; }
  // CacheTime of the cached track selected; empty while the live broadcast is.
  const QString& CacheTime() const { return cacheTime_; }
  // The user selected a cached track (mode Cached) or the live broadcast
  // (mode Live); either drops a waiting return to the relay.
  void SelectCachedTrack(const QString& cacheTime);
  // The user chose a cached track whose file is gone: it becomes the
  // position, from which Previous, Next and Live go on, but nothing plays
  // (mode Off), so that the stop of what played advances to no other track.
  void SelectGoneCachedTrack(const QString& cacheTime);
  void SelectLive();
  // What played has ended and the position is back at the live broadcast,
  // with nothing playing yet: `mode` is Tuning for a station change, Off
  // where nothing is on its way (the window's load, an offline station).
  void EndPlay(PlayMode mode);

  // ---- Settings ----
  // Hands the stored settings to the engine control (see engine_settings.h);
  // station start gives the record switch, the options dialog's OK does not.
  void HandSettingsToEngine(std::optional<bool> recordEnabled = std::nullopt);

  // ---- Back to the relay after a media player error ----
  // True when the media player may go back to the relay now: only while the
  // engine streams, and at most once a second. Within the second a return is
  // scheduled instead (ReturnToRelayDue), which any choice of the user drops.
  bool MayReturnToRelayNow();
  bool ReturnToRelayPending() const { return returnTimer_.isActive(); }

  // ---- Busy state and the life of the window ----
  // False while a start or a stop of the player is under way.
  bool CanExit() const { return canExit_; }
  void SetCanExit(bool canExit);
  // The main window has begun to unload.
  bool Unloading() const { return unloading_; }
  void BeginUnload();
  // The notification-area icon asks for the main window, or for the end of the program.
  void RequestShowWindow();
  void RequestExit();

 signals:
  void TuningRequested();
  // The play mode or the position changed.
  void WhatPlaysChanged();
  void CanExitChanged(bool canExit);
  void UnloadStarted();
  void ShowWindowRequested();
  void ExitRequested();
  // A scheduled return to the relay is due.
  void ReturnToRelayDue();

 private:
  void DropWaitingReturn() { returnTimer_.stop(); }
  // What plays becomes `mode`, at the position `cacheTime`.
  void Select(const QString& cacheTime, PlayMode mode);

  EngineControl* engine_ = nullptr;
  mediaplayer::MediaPlayer* player_ = nullptr;
  std::unique_ptr<classOptions> store_;

  QString stationName_;
  qint32 bitrate_ = 0;
  QString stationWebPage_;
  // The current choice, and the choices whose station request is waiting for
  // its answer and whose stream runs (0: none).
  quint64 choice_ = 0;
  quint64 requestChoice_ = 0;
  quint64 streamChoice_ = 0;

  Broadcast broadcast_ = Broadcast::None;
  PlayMode mode_ = PlayMode::Off;
  QString cacheTime_;
  quint64 selection_ = 0;

  qint64 lastReturnMs_ = -1;
  QTimer returnTimer_;

  bool canExit_ = false;
  bool unloading_ = false;
};

}  // namespace player
