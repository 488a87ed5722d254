/*
 * Presents the main window to dialogs as a PlayerLink. Each override forwards straight to one of
 * two objects. The station's name, bitrate, cache time, options store and engine come from the
 * window's station session. The window itself, its installation id, power state, messages and
 * cached-file loading come from frmMain. The link only holds references, so the window must
 * outlive every link made from it.
 */
#include "player/main_window/main_window_link.h"

#include "player/controls/image_button.h"
#include "player/main_window/frmMain.h"

namespace player {

namespace {

class MainWindowLink : public PlayerLink {
 public:
  // The session is fetched once here, and every later call uses that same session.
  explicit MainWindowLink(frmMain& main) : main_(main), session_(main.Session()) {}

  QWidget* Window() override { return &main_; }
  classOptions& Options() override { return session_.Store(); }
  QString CurrentStationName() override { return session_.StationName(); }
  qint32 CurrentBitrate() override { return session_.Bitrate(); }
  QString CurrentCacheTime() override { return session_.CacheTime(); }
  QString InstallationId() override { return main_.InstallationId(); }
  bool PlayerIsOn() override { return main_.pbPower->Checked(); }
  // Stopping shows an empty message with bStop set; DisplayMessage does the stopping.
  void StopPlayer() override { main_.DisplayMessage(QString(), {.bStop = true}); }
  // The show flag is cleared and the power button checked before its click handler runs, so the
  // handler finds both already set.
  void PowerOnWithoutShowing() override {
    main_.g_bShowWin = false;
    main_.pbPower->SetChecked(true);
    main_.pbPower_Click();
  }
  bool TakeInCloseAskedWhileBlocked() override { return main_.TakeInCloseAskedWhileBlocked(); }
  void LoadCachedFile(const QDateTime& dtCacheTime, const QString& strStationWebPage, const QString& strStation,
                      qint32 lBitrate, const QString& strArtist, const QString& strTrack,
                      const QString& strFilePath) override {
    main_.LoadCachedFile(dtCacheTime, strStationWebPage, strStation, lBitrate, strArtist, strTrack, strFilePath);
  }
  EngineControl& Engine() override { return session_.Engine(); }
  void HandSettingsToEngine() override { session_.HandSettingsToEngine(); }

 private:
  frmMain& main_;
  StationSession& session_;
};

}  // namespace

// The caller owns the returned link.
std::unique_ptr<PlayerLink> MakeMainWindowLink(frmMain& main) { return std::make_unique<MainWindowLink>(main); }

}  // namespace player
