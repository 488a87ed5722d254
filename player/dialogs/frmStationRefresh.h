// The catalog refresh dialog. The caller sets the update file's server path and
// size and calls exec(); when shown, the dialog downloads the file through its
// own engine control, replaces the station catalog with the file's contents and
// closes itself. The old catalog stays whole when anything goes wrong, and the
// user is told why. The dialog offers no cancel; an end of the program asked
// for before the import writes cuts the download or the reading short, and
// the dialog closes without a word.
#pragma once

#include "store/catalog_import/import_progress.h"

#include <QDialog>
#include <QString>

#include <memory>

class DBLink;
class QLabel;
class QProgressBar;
class QTimer;

namespace player {

class EngineControl;

class frmStationRefresh : public QDialog {
  Q_OBJECT

 public:
  explicit frmStationRefresh(QWidget* owner);
  ~frmStationRefresh() override;

  QString g_strUpdateFile;
  qint32 g_lFileSize = 0;

  // The dialog closes itself only, when its work is done.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Form_Load();
  void TolvarineStations_OnReceivingMenuUpdate();
  void TolvarineStations_OnMenuUpdateComplete(const QString& strUpdateFile);
  void tmrParseFile_Timer();
  void ParseUpdateFile();
  void DropUpdateFile();
  void ShowProgress(const catalog_import::ProgressCounter& progress);
  void Unload();

  QLabel* Label1 = nullptr;
  QLabel* lblUpdateStats = nullptr;
  QProgressBar* progressUpdate = nullptr;
  QTimer* tmrParseFile = nullptr;
  EngineControl* TolvarineStations = nullptr;
  std::shared_ptr<DBLink> m_DBLink;
  QString m_strLocalUpdateFile;
  catalog_import::ProgressCounter downloadProgress_;
  bool loadStarted_ = false;
  bool unloading_ = false;
};

}  // namespace player
