// The dialogs on the main window: the player link that reaches the main
// window's public members, and the dialogs' constructors that take the main
// window itself.
#include "player/controls/image_button.h"
#include "player/dialogs/frmGoBack.h"
#include "player/dialogs/frmOptions.h"
#include "player/dialogs/player_link.h"
#include "player/main_window/frmMain.h"
#include "store/options/class_options.h"

namespace player {

namespace {

class MainWindowLink : public PlayerLink {
 public:
  explicit MainWindowLink(frmMain& main) : main_(main) {}

  QWidget* Window() override { return &main_; }
  classOptions& Options() override { return *main_.g_Options; }
  QString CurrentStationName() override { return main_.g_strCurrentStationName; }
  qint32 CurrentBitrate() override { return main_.g_lCurrentBitrate; }
  QString CurrentCacheTime() override { return main_.m_CurrentCacheTime; }
  QString InstallationId() override { return main_.InstallationId(); }
  bool PlayerIsOn() override { return main_.pbPower->Checked(); }
  void StopPlayer() override {
    main_.DisplayMessage(QString(), /*bStop=*/true, /*bBeep=*/false, /*bVisibleStop=*/true, /*bTuning=*/false,
                         /*bClearStationText=*/true);
  }
  void PowerOnWithoutShowing() override {
    main_.g_bShowWin = false;
    main_.pbPower->SetChecked(true);
    main_.pbPower_Click();
  }
  void LoadCachedFile(const QDateTime& dtCacheTime, const QString& strStationWebPage, const QString& strStation,
                      qint32 lBitrate, const QString& strArtist, const QString& strTrack,
                      const QString& strFilePath) override {
    main_.LoadCachedFile(dtCacheTime, strStationWebPage, strStation, lBitrate, strArtist, strTrack, strFilePath);
  }
  EngineControl& Engine() override { return *main_.TolvarineStream; }

 private:
  frmMain& main_;
};

}  // namespace

frmOptions::frmOptions(frmMain& main) : frmOptions(std::make_unique<MainWindowLink>(main), &main) {}

frmGoBack::frmGoBack(frmMain& main) : frmGoBack(std::make_unique<MainWindowLink>(main), &main) {}

}  // namespace player
