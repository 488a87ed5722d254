#include "player/dialogs/frmStationRefresh.h"

#include "platform/win/end_request.h"
#include "platform/win/waitable.h"
#include "player/common/background_picture.h"
#include "player/common/failure_report.h"
#include "player/common/program_ending.h"
#include "player/dialogs/update_window_look.h"
#include "player/engine_client/engine_control.h"
#include "player/engine_client/qt_host_loop.h"
#include "store/catalog_import/catalog_import.h"
#include "store/database/db_link.h"
#include "store/options/class_options.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace player {

namespace {

constexpr int kWidth = 380;
constexpr int kHeight = 112;
constexpr int kMargin = 16;
constexpr int kParseDelayMs = 100;

QString IncompleteDownloadText(qint64 received, qint32 announced) {
  const QString amount = announced > 0 ? QStringLiteral("%1 of %2 bytes").arg(received).arg(announced)
                                       : QStringLiteral("%1 bytes").arg(received);
  return QStringLiteral("The station update was not downloaded completely (%1).").arg(amount);
}

// The process's event is set before the window's thread hears of the end, so
// a download it cut short may complete before the end reaches the windows.
bool EndRequested() { return ProgramEndRequested() || win::IsSignalled(win::EndRequestedEvent()); }

// Raised from the reading of the file, before anything is written.
struct ImportStopped {};

}  // namespace

frmStationRefresh::frmStationRefresh(QWidget* owner) : QDialog(owner) {
  SetUpUpdateWindow(*this, kWidth, kHeight);
  Label1 = new QLabel(QStringLiteral("Updating Station Information.   Please Wait..."), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setFont(UpdateWindowFont(true));
  Label1->setGeometry(kMargin, 14, kWidth - 2 * kMargin, 20);
  lblUpdateStats = new QLabel(QStringLiteral("Downloading Updates"), this);
  lblUpdateStats->setObjectName(QStringLiteral("lblUpdateStats"));
  lblUpdateStats->setGeometry(kMargin, 42, kWidth - 2 * kMargin, 18);
  progressUpdate = new QProgressBar(this);
  progressUpdate->setObjectName(QStringLiteral("progressUpdate"));
  progressUpdate->setTextVisible(false);
  progressUpdate->setGeometry(kMargin, 70, kWidth - 2 * kMargin, 20);
  tmrParseFile = new QTimer(this);
  tmrParseFile->setObjectName(QStringLiteral("tmrParseFile"));
  tmrParseFile->setInterval(kParseDelayMs);
  connect(tmrParseFile, &QTimer::timeout, this, &frmStationRefresh::tmrParseFile_Timer);
}

frmStationRefresh::~frmStationRefresh() = default;

void frmStationRefresh::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (loadStarted_) return;
  loadStarted_ = true;
  // The work starts once the modal loop runs, so that closing ends that loop.
  QTimer::singleShot(0, this, &frmStationRefresh::Form_Load);
}

void frmStationRefresh::reject() {
  if (unloading_) QDialog::reject();
}

void frmStationRefresh::closeEvent(QCloseEvent* event) {
  if (unloading_)
    QDialog::closeEvent(event);
  else
    event->ignore();
}

void frmStationRefresh::Form_Load() {
  const bool loaded = ReportFailures(this, [this] {
    LoadBackgroundPicture(*this);
    QString workingDirectory;
    {
      classOptions options;
      workingDirectory = options.WorkingDirectory();
    }
    m_DBLink = std::make_shared<DBLink>();
    m_DBLink->ConnectSQLite(classOptions::DatabasePath());
    downloadProgress_ = catalog_import::ProgressCounter(catalog_import::DownloadProgressMaximum(g_lFileSize));
    ShowProgress(downloadProgress_);
    // The catalog is not touched until the whole file is in and has been read.
    TolvarineStations = new EngineControl(this);
    connect(TolvarineStations, &EngineControl::OnReceivingMenuUpdate, this,
            &frmStationRefresh::TolvarineStations_OnReceivingMenuUpdate, Qt::DirectConnection);
    connect(TolvarineStations, &EngineControl::OnMenuUpdateComplete, this,
            &frmStationRefresh::TolvarineStations_OnMenuUpdateComplete, Qt::DirectConnection);
    TolvarineStations->SetWorkingDirectory(workingDirectory);
    TolvarineStations->DownloadMenuUpdate(g_strUpdateFile);
  });
  if (!loaded) Unload();
}

void frmStationRefresh::TolvarineStations_OnReceivingMenuUpdate() {
  if (downloadProgress_.Advance()) {
    progressUpdate->setValue(downloadProgress_.Value());
    progressUpdate->repaint();
  }
}

void frmStationRefresh::TolvarineStations_OnMenuUpdateComplete(const QString& strUpdateFile) {
  // The import runs from the timer, after this handler has returned to the engine.
  m_strLocalUpdateFile = strUpdateFile;
  tmrParseFile->start();
}

void frmStationRefresh::tmrParseFile_Timer() {
  tmrParseFile->stop();
  if (EndRequested())
    DropUpdateFile();
  else
    ParseUpdateFile();
  Unload();
}

void frmStationRefresh::DropUpdateFile() {
  // Nobody waits for the new catalog once the program is ending: the old one
  // stays whole, and the file (cut short or not) goes as an import removes it.
  QFile::remove(m_strLocalUpdateFile);
}

void frmStationRefresh::ParseUpdateFile() {
  std::unique_ptr<catalog_import::LineProgress> lineProgress;
  catalog_import::ImportHooks hooks;
  hooks.linesCounted = [&](qint64 lineCount) {
    lineProgress = std::make_unique<catalog_import::LineProgress>(lineCount);
    ShowProgress(lineProgress->Counter());
    lblUpdateStats->setText(QStringLiteral("Applying Changes"));
    lblUpdateStats->repaint();
  };
  hooks.lineRead = [&] {
    // The windows stay painted and engine events are handled while the file is read.
    DoEvents();
    // A large file takes seconds to read; the end need not wait for them.
    if (EndRequested()) throw ImportStopped();
    if (lineProgress->LineRead()) {
      progressUpdate->setValue(lineProgress->Counter().Value());
      progressUpdate->repaint();
    }
  };
  ReportFailures(this, [&] {
    try {
      catalog_import::ImportCatalogUpdate(m_strLocalUpdateFile, m_DBLink, hooks);
    } catch (const ImportStopped&) {
      DropUpdateFile();
    } catch (const std::exception&) {
      // No file at all, or one shorter than the service announced, means the
      // download failed or was cut off on its way: that, not the missing file
      // or the torn line it ends with, is what the user needs to hear.
      const QFileInfo file(m_strLocalUpdateFile);
      if (!file.exists() || (g_lFileSize > 0 && file.size() < g_lFileSize))
        throw std::runtime_error(IncompleteDownloadText(file.exists() ? file.size() : 0, g_lFileSize).toStdString());
      throw;
    }
  });
}

void frmStationRefresh::ShowProgress(const catalog_import::ProgressCounter& progress) {
  // A maximum below the minimum leaves the bar empty.
  progressUpdate->setRange(catalog_import::kProgressMinimum, std::max(progress.Maximum(), progress.Value()));
  progressUpdate->setValue(progress.Value());
  progressUpdate->repaint();
}

void frmStationRefresh::Unload() {
  unloading_ = true;
  accept();
}

}  // namespace player
