// The options dialog's loading: the shared lists and every control from the
// store, and the summary texts.
#include "player/common/failure_report.h"
#include "player/dialogs/dialog_look.h"
#include "player/dialogs/frmOptions.h"
#include "player/dialogs/option_lists.h"
#include "player/dialogs/options_rules.h"
#include "player/dialogs/player_link.h"
#include "store/options/class_options.h"

#include <QComboBox>
#include <QLineEdit>

namespace player {

void frmOptions::Form_Load() {
  m_bLoading = true;
  // ReportFailures' result says whether all the work finished; a failure part way leaves later
  // controls at their built defaults and sets m_bLoadFailed, which showEvent turns into an
  // immediate close.
  const bool loaded = ReportFailures(this, [this] {
    for (QWidget* area : {pageArea, picFavorites, picRecording, picStations}) SetBackgroundPicture(*area);
    classOptions& options = m_link.Options();
    OptionLists& lists = SharedOptionLists();
    // The shared lists are emptied before reading, so nothing from an earlier opening remains.
    lists.Erase();
    options.GetFavoriteList(lists.g_strFavoriteStationNames, lists.g_lFavoriteBitrates, lists.g_nFavoritePresets);
    RefreshFavoriteStationText();

    cmbRecentStationCount->setCurrentIndex(RecentCountIndexOf(options.NumHistoryStations()));

    // A stored size longer than the box takes is shown whole.
    const QString space = QString::number(options.MaxRewindSpace());
    // For example, a stored 123456 still shows all six digits when the digit limit is lower.
    txtMaxRewindCache->setMaxLength(qMax<int>(kMaxRewindCacheDigits, space.size()));
    txtMaxRewindCache->setText(space);

    txtCacheLocation->setText(options.WorkingDirectory());
    // Read back from the box; SaveChanges compares the typed folder with this to decide whether
    // the cache moves.
    m_strOriginalCacheDirectory = txtCacheLocation->text();
    cmbOutputFormat->setCurrentIndex(OutputFormatIndexOf(options.OutputFormat()));
    txtRecordingLocation->setText(options.RecordDirectory());

    options.GetRestrictionArtists(lists.g_nRestrictionType, lists.g_strRestrictionArtists);
    RefreshRecordingRestrictions();

    lblMasterStationText->setText(MasterStationText(options.NumConfiguredStations(), options.LastMenuRefreshDate()));
    cmbMaxBroadcastRate->setCurrentIndex(RateIndexOf(options.MaxBroadcastingRate()));
    // Taken from the box, so SaveChanges compares against the index actually shown.
    m_lOriginalRateIndex = cmbMaxBroadcastRate->currentIndex();
    lblVersion->setText(ProgramVersionText());
  });
  m_bLoading = false;
  // Every change signal fired while filling the controls set the flag; clearing it here means only
  // the user's edits count.
  g_bChangesMade = false;
  m_bLoadFailed = !loaded;
}

void frmOptions::RefreshFavoriteStationText() {
  lblFavoriteStationText->setText(FavoriteStationText(SharedOptionLists().FavoriteCount()));
}

void frmOptions::RefreshRecordingRestrictions() {
  lblRecordingRestrictions->setText(
      RecordingRestrictionsText(SharedOptionLists().g_nRestrictionType, lblRecordingRestrictions->text()));
}

}  // namespace player
