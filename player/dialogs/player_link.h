// What the options and cached-tracks dialogs need of the player around them:
// the main window's store object, the station and cached track now playing,
// the power state and the engine control. The main window gives
// itself through MainWindowLink; tests give a stand-in of their own, so the
// dialogs can run without a whole main window.
#pragma once

#include <QDateTime>
#include <QString>

class classOptions;
class QWidget;

namespace player {

class EngineControl;

class PlayerLink {
 public:
  virtual ~PlayerLink() = default;

  // The window that owns the dialogs.
  virtual QWidget* Window() = 0;
  // The main window's long-lived store object.
  virtual classOptions& Options() = 0;
  virtual QString CurrentStationName() = 0;
  virtual qint32 CurrentBitrate() = 0;  // kbit/s
  // CacheTime of the cached track playing; "" while live.
  virtual QString CurrentCacheTime() = 0;
  virtual QString InstallationId() = 0;

  // The power button is checked.
  virtual bool PlayerIsOn() = 0;
  // Stops the media player and the stream and shows the power as off.
  virtual void StopPlayer() = 0;
  // Powers the player on again without bringing the main window up.
  virtual void PowerOnWithoutShowing() = 0;
  // The dialog has gone after work that ran no events (a cache move): a close
  // of the main window pressed meanwhile is taken in, the rest of what was
  // pressed dropped. True when the main window is to close (a close or the
  // program's end asked for, then or before).
  virtual bool TakeInCloseAskedWhileBlocked() = 0;
  // Plays a cached track in the main window.
  virtual void LoadCachedFile(const QDateTime& dtCacheTime, const QString& strStationWebPage,
                              const QString& strStation, qint32 lBitrate, const QString& strArtist,
                              const QString& strTrack, const QString& strFilePath) = 0;

  // The main window's engine control.
  virtual EngineControl& Engine() = 0;
  // Hands the stored settings to the engine control, as a station start does
  // (without the record switch).
  virtual void HandSettingsToEngine() = 0;
};

}  // namespace player
