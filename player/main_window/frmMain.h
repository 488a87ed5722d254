// frmMain: the player's skinned main window. It owns the station session
// (with the stream engine control, the media player and the long-lived store
// object), the notification-area icon window and, while they are open, the
// three station menus with their controllers. Its behaviour is split over several files:
//   frmMain.cpp                  construction of the controls, fonts and timers
//   frmMain_startup_power.cpp    load, power on and off, unload, close, minimise, busy state
//   frmMain_station_events.cpp   station start, engine and media player events, DisplayMessage
//   frmMain_track_navigation.cpp previous, next, live, cached tracks
//   frmMain_what_plays.cpp       what the window shows of what plays: the live
//                                caption, the track buttons and the station scroll
//   frmMain_controls.cpp         record, capture, volume, presets, station menus,
//                                options, station label, icon, dragging, name scroll
//
// The window shows the station session it owns (player/session): the chosen
// station, what plays, the engine control, the media player and the store
// live there, and the other windows are handed the session, never this window.
#pragma once

#include "player/controls/scroll_label.h"
#include "player/main_window/window_drag.h"
#include "player/menus/station_menu_chain.h"
#include "player/session/station_session.h"

#include <QDateTime>
#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class classOptions;
struct CachedTrack;
class QIcon;

namespace mediaplayer {
class MediaPlayer;
}

namespace player {

class ImageButton;
class SkinPicture;
class frmSysTray;

// How DisplayMessage shows its message, one flag per effect.
struct MessageFlags {
  bool bStop = false;             // stop the media player and the engine stream
  bool bBeep = false;             // sound the system beep at the end
  bool bVisibleStop = true;       // with bStop: show the power as off and disable the playing controls
  bool bTuning = false;           // show "Please wait, tuning into your selection..."
  bool bClearStationText = true;  // empty the station label
};

class frmMain : public QWidget {
  Q_OBJECT

 public:
  // Builds the window and its controls; nothing else. Form_Load does the rest.
  explicit frmMain(QWidget* parent = nullptr);
  ~frmMain() override;

  // Runs the load steps: the icon window, the store, the saved position, the
  // skin, volume and record mode, the command-line station file, power-on.
  // Throws on a start-up failure after showing the launch message; the caller
  // then ends the program. `commandLine` is the text of the program's arguments.
  void Form_Load(const QString& commandLine);

  // The station session this window shows, and the station menus while open.
  StationSession& Session() { return m_session; }
  StationMenuChain& Menus() { return m_menus; }

  // Show the window at the next power-on.
  bool g_bShowWin = true;
  ImageButton* pbPower = nullptr;
  frmSysTray* SysTray = nullptr;

  // ---- Public procedures ----
  void pbPower_Click();
  void DisplayMessage(const QString& strMessage, const MessageFlags& flags = {});
  void LoadCachedFile(const QDateTime& dtCacheTime, const QString& strStationWebPage, const QString& strStation,
                      qint32 lBitrate, const QString& strArtist, const QString& strTrack,
                      const QString& strFilePath);
  // Tunes in the session's chosen station.
  void mnuStation_MenuItemSelected();
  void mnuCategory_AllClosed();
  // Closes the window now, or as soon as a start or stop under way has ended.
  void pbClose_Click();
  // A modal dialog that held this window while it worked without letting
  // events run (a cache move) has gone: what was pressed meanwhile reaches
  // the window now, but only a close counts (the window manager's or the
  // close button's); the rest is dropped, as the dialog would have dropped
  // it. True when the window is to close (a close or the program's end was
  // asked for, then or before).
  bool TakeInCloseAskedWhileBlocked();
  // The display has gone: keeps the place the window's last move gave it
  // (as the unload would keep it), stops the engine stream (its tracks are
  // finished and its work files cleared) and closes the store, without the
  // toolkit. The program ends right after, without the window's unload.
  void EndWithoutDisplay();

  // The identifier the catalog service knows this installation by (also used by the options dialog).
  QString InstallationId();

 signals:
  // Raised when the window has unloaded.
  void Unloading();
  // Raised when switching the power on has chosen the station to start
  // with, before the engine is asked for it.
  void FirstStationChosen();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class frmMainTestAccess;

  // ---- frmMain.cpp: the controls ----
  void BuildControls();
  void ConnectControls();
  ImageButton* MakeButton(const char* name, int style, const QString& coolTip, const QString& coolTipTitle);
  // Sets up `label` (a new QLabel when none is given) as the skin places it.
  QLabel* MakeLabel(const char* name, const QString& caption, const QString& fontFamily, QLabel* label = nullptr);
  // Has the session create the engine control and connects its events to this window.
  void LoadEngine();
  // Marks a procedure under way for as long as it runs. When the outermost
  // one ends after a failure inside it, the busy state and the pointer are
  // released; a close asked for meanwhile is carried out after it.
  class EntryScope {
   public:
    explicit EntryScope(frmMain& form);
    ~EntryScope();
    EntryScope(const EntryScope&) = delete;
    EntryScope& operator=(const EntryScope&) = delete;

   private:
    frmMain& form_;
    bool outermost_;
    int exceptions_;
  };
  // Runs an entry point that the user, a timer or an event reaches: a failure
  // shows the standard message, and when the outermost entry point ends after
  // any failure inside it the busy state and the pointer are released.
  void RunEntryPoint(const std::function<void()>& work);
  // A procedure that handles its own failures: the standard message, the rest
  // of its steps skipped. False when it failed.
  bool Catch(const std::function<void()>& work);
  void ReleaseBusyState();
  // Carries out a remembered close once nothing is under way.
  void CarryOutPendingClose();

  // ---- frmMain_startup_power.cpp ----
  void Form_Unload();
  void pbMinimize_Click();
  void Form_Resize();
  // Marks a start or stop under way (false) or ended (true); a close asked
  // for meanwhile runs when the window is no longer busy.
  void SetCanExit(bool bCanExit);
  void ChooseFirstStation();
  // The notification-area icon asked for the window, or for the end of the program.
  void ShowFromTray();
  void ExitFromTray();
  void CheckCatalog();
  void ApplySavedPosition();
  // The window keeps its place for the next start only in its normal state,
  // neither minimised nor maximised (hidden in the notification area is normal).
  bool KeepsItsPlace() const { return !isMinimized() && !isMaximized(); }
  void StoreScreenPosition(const QPoint& topLeft);
  // The station name as the status line shows it: at most 65 characters, then "...".
  static QString ShortenedStationName(const QString& strName);

  // ---- frmMain_station_events.cpp ----
  // A station change ends what played: the position returns to live, and a
  // stop of the media player advances to no cached track.
  void EndPlayForStationChange();
  // An offline answer for the station: what plays ends, and Live has no broadcast to return to.
  void EndPlayForOfflineStation();
  void StartStation(const QString& strURL);
  void ReconnectPlayer();
  // Points the media player at the relay and plays it, letting messages run
  // between the steps; a track the user chooses meanwhile (what plays is no
  // longer `selection`) is the latest choice and plays instead.
  void PlayRelay(quint64 selection);
  // Lets pending messages run; true when what plays is still `selection`.
  bool DoEventsKeeping(quint64 selection);
  QString RelayURL() const;
  void TolvarineStream_OnHaveStationURL(const QString& strStationURL);
  void TolvarineStream_OnNewStation(const QString& strStationID, const QString& strStationWebPage, qint32 lBitrate,
                                    qint32 lServerPort);
  void TolvarineStream_OnNewMedia(const QString& strArtist, const QString& strTrack);
  void TolvarineStream_OnFileCached(const QString& strFile, const QString& strArtist, const QString& strTrack,
                                    const QString& strGenre, const QString& strStationName, qint32 lDurationSec,
                                    qint32 lBitrate, qint32 lFileSizeBytes);
  void TolvarineStream_OnFileDeleted(const QString& strFile);
  void TolvarineStream_OnConnectionDropped();
  void TolvarineStream_OnStationOffline();
  void wmp1_Error();
  void wmp1_MediaError();
  void wmp1_OpenStateChange(int NewState);
  void wmp1_PlayStateChange(int NewState);
  void wmp1_StatusChange();
  void SetPlayingControlsEnabled(bool bEnabled);

  // ---- frmMain_what_plays.cpp ----
  // Shows what plays, decided here alone from the session's play mode,
  // position and live broadcast: the "Live"/"Cached" caption, the track
  // buttons with their tips, and whether the station line scrolls. Runs
  // whenever what plays changes, and after anything else it depends on.
  void ShowWhatPlays();
  void SetLiveCaption(bool bCached);
  // The player has reached playing for what is selected: the station line may scroll.
  bool m_bPlaybackStarted = false;

  // ---- frmMain_track_navigation.cpp ----
  bool UpdatePreviousTrackButton(CachedTrack* previous = nullptr);
  bool UpdateNextTrackButton(CachedTrack* next = nullptr);
  void ShowArtistAndTrack(const QString& strArtist, const QString& strTrack);
  void PlayCachedNeighbour(const CachedTrack& track, const QString& strMessage);
  void pbPreviousTrack_Click();
  void pbNextTrack_Click();
  void pbLive_Click();
  // Live's return to the relay of a station on the air.
  void ReturnToRelay();
  // The live broadcast's labels: its bitrate, web page, station, artist and title.
  void ShowLiveBroadcastLabels();
  void pbGoBack_Click();
  void tmrDelayedNextTrack_Timer();

  // ---- frmMain_controls.cpp ----
  void pbRecord_Click();
  void pbCapture_Click();
  void pbVolUp_Click();
  void pbVolDown_Click();
  // Volume up or down by `step`, with the sound back on.
  void StepVolume(int step);
  void pbVolLevel_Click(int Index);
  void pbMute_Click();
  void Form_KeyDown(int KeyCode, int Shift);
  void pbStation_Click();
  void pbOptions_Click();
  void lblStation_Click();
  void tmrStationScroll_Timer();
  void ShowVolumeLevel(qint32 lVolume);
  void SetApplicationIcon(const QIcon& icon);
  QString NextScrollText();
  // The mouse on the skin and the labels: a drag with the left button moves
  // the window, as if its caption were grabbed; a click on the station label
  // opens its web page. True when taken.
  bool HandleControlMouse(QObject* watched, QEvent* event);
  WindowDrag m_windowDrag{*this};
  bool m_bStationLabelPressed = false;

  // ---- Controls ----
  SkinPicture* picMainSkin = nullptr;
  SkinPicture* picFace = nullptr;
  ImageButton* pbRecord = nullptr;
  ImageButton* pbMute = nullptr;
  std::array<ImageButton*, 10> pbVolLevel{};
  ImageButton* pbVolUp = nullptr;
  ImageButton* pbVolDown = nullptr;
  ImageButton* pbStation = nullptr;
  ImageButton* pbOptions = nullptr;
  ImageButton* pbCapture = nullptr;
  ImageButton* pbPreviousTrack = nullptr;
  ImageButton* pbGoBack = nullptr;
  ImageButton* pbLive = nullptr;
  ImageButton* pbNextTrack = nullptr;
  ImageButton* pbMinimize = nullptr;
  ImageButton* pbClose = nullptr;
  ImageButton* pbNote = nullptr;
  QLabel* lblTuning = nullptr;
  QLabel* lblMessage = nullptr;
  QLabel* lblLive = nullptr;
  QLabel* lblBitrate = nullptr;
  QLabel* lblTrack = nullptr;
  QLabel* lblArtist = nullptr;
  ScrollLabel* lblStation = nullptr;
  QTimer tmrDelayedNextTrack;
  QTimer tmrStationScroll;

  // ---- The session and what the window keeps of it ----
  StationSession m_session;
  StationMenuChain m_menus{*this, m_session};
  // The session's media player, under the name the window uses.
  mediaplayer::MediaPlayer* wmp1 = nullptr;
  classOptions& Options() const { return m_session.Store(); }

  // ---- Private state ----
  bool AwaitingPlay = false;
  QString LiveArtist;
  QString LiveTrack;
  QString ShownWebPage;
  QString ShownStation;
  qint32 RelayPort = 16025;
  QString CommandLineFile;
  bool ConnectionDropped = false;
  bool StationOffline = false;
  qint16 ScrollPosition = 0;
  // A close asked for while the window was busy.
  bool m_bCloseRequested = false;
  // Form_Unload has run.
  bool m_bUnloaded = false;
  // Entry points under way on the call stack, and whether one of them failed.
  int m_entryDepth = 0;
  bool m_bFailedInEntry = false;
  // The checking notice while the catalog check runs.
  QPointer<QWidget> m_checkingUpdates;
  // Where the window last was in its normal state, as its own moves told it:
  // what a lost display stores, as the display can no longer be asked.
  std::optional<QPoint> m_lastKeptPlace;
};

}  // namespace player
