// The player's hold on one stream engine control: created by ProgID through
// the classes registry, activated in place on the calling (GUI) thread, called
// late-bound by DISPID through IDispatch::Invoke, and heard through its
// connection point. Every engine event arrives as a signal on the GUI thread,
// delivered directly: the engine thread that raised it waits until every slot
// has returned, and a slot may run nested inside any wait of the player
// (a modal dialog, a message box, StopStream).
#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <stdexcept>

namespace player {

// The engine could not be created or activated. what() is the description the
// window shows; when the engine is not registered it says how to register it.
class EngineLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EngineControl : public QObject {
  Q_OBJECT

 public:
  // The ProgID the player asks for.
  static constexpr const char* kProgId = "TolvarineStream.Application";

  // Creates, connects and activates the control. Throws EngineLoadError.
  explicit EngineControl(QObject* parent = nullptr);
  // Deactivates and releases the control (which stops its stream and joins its threads).
  ~EngineControl() override;
  EngineControl(const EngineControl&) = delete;
  EngineControl& operator=(const EngineControl&) = delete;

  // Flags are passed as -1 (on) or 0 (off), as the player always does.
  void StartStream(const QString& bstrURL);
  void StopStream();
  void SetWorkingDirectory(const QString& bstrDirectory);
  void SetRewindCacheEnabled(qint32 bEnabled, qint32 lMaxRewindSpaceMB);
  void SetOutputFormat(qint32 lFormat);
  void RequestStationURL(const QString& strStationName, qint32 lBitrate);
  void SetRecordDirectory(const QString& bstrDirectory);
  void SetRecordEnabled(qint32 bEnabled);
  void CaptureCurrentTrack();
  void AddInclusionArtist(const QString& strArtist);
  void AddExclusionArtist(const QString& strArtist);
  void ClearInclusionArtists();
  void ClearExclusionArtists();
  // Synchronous; the outputs keep what they hold unless the service announces a file.
  void GetMenuInfo(const QString& strInstallationId, const QString& bstrLastUpdate, qint32 lMaxBitrate,
                   QString& pbstrUpdateFile, qint32& plUpdateFileSize);
  void DownloadMenuUpdate(const QString& bstrUpdateFile);

 signals:
  void OnNewMedia(const QString& strArtist, const QString& strTrack);
  void OnNewStation(const QString& strStationID, const QString& strStationWebPage, qint32 lBitrate,
                    qint32 lServerPort);
  void OnFileCached(const QString& strFile, const QString& strArtist, const QString& strTrack,
                    const QString& strGenre, const QString& strStationName, qint32 lDurationSec, qint32 lBitrate,
                    qint32 lFileSizeBytes);
  void OnHaveStationURL(const QString& strStationURL);
  void OnConnectionDropped();
  void OnStationOffline();
  void OnFileDeleted(const QString& strFile);
  void OnReceivingMenuUpdate();
  void OnMenuUpdateComplete(const QString& strUpdateFile);

 private:
  class Hosting;
  std::unique_ptr<Hosting> hosting_;
};

}  // namespace player
