// The options dialog's OK: the checks, storing the settings, moving the
// rewind cache, re-fetching the catalog and handing the settings to the
// engine; and the question about unsaved changes when the dialog closes.
#include "player/common/failure_report.h"
#include "player/common/message_box.h"
#include "player/common/program_ending.h"
#include "player/common/screen_pointer.h"
#include "player/dialogs/frmOptions.h"
#include "player/dialogs/frmStationRefresh.h"
#include "player/dialogs/option_lists.h"
#include "player/dialogs/options_rules.h"
#include "player/dialogs/player_link.h"
#include "player/engine_client/engine_control.h"
#include "store/database/db_link.h"
#include "store/failure_log.h"
#include "store/files/file_helpers.h"
#include "store/options/class_options.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

#include <optional>

namespace player {

namespace {

// The date that asks the catalog service for the whole catalog.
constexpr char kWholeCatalogDate[] = "2004-01-01 12:00:00";

constexpr char kCachedFilesTitle[] = "Cached Files";
constexpr char kRecordedFilesTitle[] = "Recorded Files";

}  // namespace

void frmOptions::pbOK_Click() {
  bool saved = false;
  try {
    saved = SaveChanges();
  } catch (const std::exception& failure) {
    SetScreenPointer(ScreenPointer::Default);
    ShowFailure(this, QString::fromUtf8(failure.what()));
    return;
  }
  // A save that the closing question started is already closing the dialog.
  if (saved && !m_bUnloading) Unload(QDialog::Accepted);
}

bool frmOptions::SaveChanges() {
  if (!g_bChangesMade) return true;
  SetScreenPointer(ScreenPointer::Hourglass);

  // A failed check shows the Recording page with the box concerned, then its message.
  auto refuse = [this](QLineEdit& box, const QString& message, const char* title) {
    ShowPage(2);
    box.setFocus();
    SetScreenPointer(ScreenPointer::Default);
    if (!message.isEmpty()) ShowMessage(this, message, title, MessageIcon::Exclamation);
    return false;
  };
  // The folder checks name the box's files ("Cached Files", "Recorded Files")
  // in their messages and as the messages' titles.
  // A folder the program cannot make or write into.
  auto refuseUnusable = [&refuse](QLineEdit& box, const char* files) {
    return refuse(box,
                  QStringLiteral("Unable to create folder for the %1.  Please enter a valid folder specification.")
                      .arg(QLatin1String(files)),
                  files);
  };
  // The folder in the box, written the program's way (the box shows it);
  // none, after its message, when it is empty or not absolute: a relative
  // folder would mean another place whenever the program starts elsewhere.
  auto typedFolder = [&refuse](QLineEdit& box, const char* files) -> std::optional<QString> {
    if (!TrimSpaces(box.text()).isEmpty()) {
      box.setText(NormalisedFolder(box.text()));
      if (IsAbsoluteFolder(box.text())) return box.text();
    }
    refuse(box,
           QStringLiteral("Please enter a valid folder specification for the location of the %1.")
               .arg(QLatin1String(files)),
           files);
    return std::nullopt;
  };
  // Asks whether a missing folder is to be made; true once it exists.
  auto offerToCreate = [this, &refuse, &refuseUnusable](QLineEdit& box, const QString& folder, const char* files) {
    SetScreenPointer(ScreenPointer::Default);
    const QString question =
        QStringLiteral("The specified folder for the %1 does not exist.  Would you like the folder created?")
            .arg(QLatin1String(files));
    const int answer = ShowMessage(this, question, files, MessageIcon::Question, MessageButtons::YesNo);
    if (answer != kAnswerYes) return refuse(box, QString(), files);
    SetScreenPointer(ScreenPointer::Hourglass);
    if (!TryCreatePath(folder)) return refuseUnusable(box, files);
    return true;
  };

  const std::optional<qint32> maxRewindSpace = WholeMegabytes(txtMaxRewindCache->text());
  if (!maxRewindSpace)
    return refuse(*txtMaxRewindCache,
                  QStringLiteral("Please enter a valid size for the Maximum Disk Space of cached files."),
                  "Cached Files Disk Space");

  const std::optional<QString> cacheFolder = typedFolder(*txtCacheLocation, kCachedFilesTitle);
  if (!cacheFolder) return false;
  const QString cacheDirectory = *cacheFolder;
  const bool cacheMoves = !IsSameFolder(cacheDirectory, m_strOriginalCacheDirectory);
  if (cacheMoves) {
    if (!PathExists(cacheDirectory) && !offerToCreate(*txtCacheLocation, cacheDirectory, kCachedFilesTitle))
      return false;
    // The engine writes into both; where it cannot, caching would stop without a word.
    const QString rewindCache = cacheDirectory + QStringLiteral("RewindCache");
    if (!TryCreatePath(rewindCache) || !FolderTakesNewFiles(cacheDirectory) || !FolderTakesNewFiles(rewindCache))
      return refuseUnusable(*txtCacheLocation, kCachedFilesTitle);
  }

  const std::optional<QString> recordFolder = typedFolder(*txtRecordingLocation, kRecordedFilesTitle);
  if (!recordFolder) return false;
  const QString recordDirectory = *recordFolder;
  if (!PathExists(recordDirectory) && !offerToCreate(*txtRecordingLocation, recordDirectory, kRecordedFilesTitle))
    return false;
  if (!FolderTakesNewFiles(recordDirectory)) return refuseUnusable(*txtRecordingLocation, kRecordedFilesTitle);

  // The cache cannot move under a running stream.
  bool stoppedPlayer = false;
  if (cacheMoves && m_link.PlayerIsOn()) {
    stoppedPlayer = true;
    SetScreenPointer(ScreenPointer::Default);
    ShowMessage(this,
                QStringLiteral("Tolvarine will be stopped while the cache directory files are relocated.  Please "
                               "standby..."),
                kCachedFilesTitle, MessageIcon::Information);
    // The program's end, asked for while the notice was up, closes the
    // dialog as its Cancel would: no move starts.
    if (ProgramEndRequested()) {
      SetScreenPointer(ScreenPointer::Default);
      return false;
    }
    SetScreenPointer(ScreenPointer::Hourglass);
    m_link.StopPlayer();
  }

  classOptions& options = m_link.Options();
  const OptionLists& lists = SharedOptionLists();
  const qint16 outputFormat = static_cast<qint16>(cmbOutputFormat->currentIndex() + 1);
  options.SetFavoriteList(lists.g_strFavoriteStationNames, lists.g_lFavoriteBitrates, lists.g_nFavoritePresets);
  options.SetNumHistoryStations(cmbRecentStationCount->currentIndex());
  options.SetMaxRewindSpace(*maxRewindSpace);
  if (cacheMoves) options.SetWorkingDirectory(cacheDirectory);
  options.SetOutputFormat(outputFormat);
  options.SetRecordDirectory(recordDirectory);
  options.SetRestrictionArtists(lists.g_nRestrictionType, lists.g_strRestrictionArtists);
  options.SetMaxBroadcastingRate(RateAt(cmbMaxBroadcastRate->currentIndex()));

  if (cmbMaxBroadcastRate->currentIndex() != m_lOriginalRateIndex) {
    QString updateFile;
    qint32 updateFileSize = 0;
    m_link.Engine().GetMenuInfo(m_link.InstallationId(), QString::fromLatin1(kWholeCatalogDate),
                                options.MaxBroadcastingRate(), updateFile, updateFileSize);
    if (!updateFile.isEmpty()) {
      QPointer<frmStationRefresh> refresh = new frmStationRefresh(this);
      refresh->g_strUpdateFile = updateFile;
      refresh->g_lFileSize = updateFileSize;
      refresh->exec();
      delete refresh.data();
    }
  }

  // The settings just stored reach the engine as a station start hands them over.
  m_link.HandSettingsToEngine();

  options.TransportCacheFiles(m_strOriginalCacheDirectory, cacheDirectory);

  // No events ran while the files were copied. The dialog's work is done: it
  // goes first, so that the main window, no longer held behind it, takes in
  // a close pressed meanwhile (the toolkit drops it while the dialog is up),
  // and the program's end if that was asked for meanwhile.
  bool windowCloses = false;
  if (cacheMoves) {
    hide();
    windowCloses = m_link.TakeInCloseAskedWhileBlocked();
  }
  // The player stopped for the move stays off when the main window is to
  // close (a close or the program's end was asked for): the program ends now,
  // with nothing to play.
  if (stoppedPlayer && !windowCloses) m_link.PowerOnWithoutShowing();
  g_bChangesMade = false;
  SetScreenPointer(ScreenPointer::Default);
  return true;
}

void frmOptions::Form_Unload() {
  if (!g_bChangesMade) return;
  try {
    const int answer = ShowMessage(
        this,
        QStringLiteral("Configuration changes have been made.  Would you like to save your changes before closing "
                       "this window?"),
        QStringLiteral("Configuration Changes"), MessageIcon::Exclamation, MessageButtons::YesNo);
    if (answer == kAnswerYes) pbOK_Click();
  } catch (...) {
    // Closing goes on whatever happens here.
    LogCurrentFailure("Saving the options on closing");
  }
}

}  // namespace player
