// The options dialog: favourites and recent stations, the cache and recording
// folders and format, the artist restrictions and the catalog's bitrate
// ceiling, on three pages chosen from a toolbar. OK checks the entries,
// stores them, moves the rewind cache when its folder changed (stopping and
// restarting the player around the move), re-fetches the catalog when the
// ceiling changed and hands the settings to the engine. The main window shows
// it with exec().
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QWidget;

namespace player {

class PlayerLink;
class LinkLabel;

class frmOptions : public QDialog {
  Q_OBJECT

 public:
  // The dialog on any player link (tests use their own).
  frmOptions(PlayerLink& link, QWidget* owner);
  // The dialog on a link of its own (the main window's).
  frmOptions(std::unique_ptr<PlayerLink> ownLink, QWidget* owner);
  ~frmOptions() override;

  // An option changed since the dialog was loaded and is not stored yet.
  bool g_bChangesMade = false;

  // The page shown: 1 Favorites, 2 Recording, 3 Stations.
  int CurrentPage() const { return m_nPage; }
  void ShowPage(int n);

  // The web link's address.
  static constexpr const char* kWebSiteAddress = "http://www.tolvarine.example/";

 protected:
  // Escape, Cancel and the window's close button: unload, asking about unsaved changes.
  void reject() override;
  void showEvent(QShowEvent* event) override;

 private:
  friend class frmOptionsTestAccess;

  void BuildControls();
  QWidget* BuildFavoritesPage();
  QWidget* BuildRecordingPage();
  QWidget* BuildStationsPage();
  void ConnectControls();

  // frmOptions_load.cpp
  void Form_Load();
  void RefreshFavoriteStationText();
  void RefreshRecordingRestrictions();

  // frmOptions_links.cpp
  void BrowseInto(LinkLabel& link, QLineEdit& box);
  void lblAddFavoriteStation_Click();
  void lblConfigureFavoriteStations_Click();
  void lblConfigureRestrictions_Click();
  void lblWebSite_Click();

  // frmOptions_save.cpp
  void pbOK_Click();
  // Checks, stores and applies; false when a check failed (its message shown).
  bool SaveChanges();
  void Form_Unload();
  // Closes the dialog once, asking about unsaved changes.
  void Unload(int result);

  std::unique_ptr<PlayerLink> m_ownLink;  // set when the dialog was made for the main window
  PlayerLink& m_link;

  bool m_bLoading = false;
  bool m_bLoadFailed = false;
  int m_lOriginalRateIndex = 0;
  QString m_strOriginalCacheDirectory;
  int m_nPage = 1;
  bool m_bUnloading = false;
  bool m_bUnloaded = false;

  // Controls.
  QToolButton* m_toolbarButtons[3] = {};
  QWidget* pageArea = nullptr;  // the pages with the version line and the buttons
  QStackedWidget* Picture1 = nullptr;
  QWidget* picFavorites = nullptr;
  QWidget* picRecording = nullptr;
  QWidget* picStations = nullptr;
  QComboBox* cmbRecentStationCount = nullptr;
  QLabel* lblFavoriteStationText = nullptr;
  LinkLabel* lblAddFavoriteStation = nullptr;
  LinkLabel* lblConfigureFavoriteStations = nullptr;
  QLineEdit* txtCacheLocation = nullptr;
  LinkLabel* lblBrowseCacheLocation = nullptr;
  QLineEdit* txtMaxRewindCache = nullptr;
  QLineEdit* txtRecordingLocation = nullptr;
  LinkLabel* lblBrowseRecordingLocation = nullptr;
  QComboBox* cmbOutputFormat = nullptr;
  QLabel* lblRecordingRestrictions = nullptr;
  LinkLabel* lblConfigureRestrictions = nullptr;
  QLabel* lblMasterStationText = nullptr;
  QComboBox* cmbMaxBroadcastRate = nullptr;
  QLabel* lblVersion = nullptr;
  LinkLabel* lblWebSite = nullptr;
  QPushButton* pbOK = nullptr;
  QPushButton* pbCancel = nullptr;
};

}  // namespace player
