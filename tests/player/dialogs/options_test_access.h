// Reaches the options dialog's boxes and handlers for tests.
#pragma once

#include "player/dialogs/frmOptions.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace player {

class frmOptionsTestAccess {
 public:
  explicit frmOptionsTestAccess(frmOptions& form) : f(form) {}
  QLineEdit& MaxRewindCache() { return *f.txtMaxRewindCache; }
  QLineEdit& CacheLocation() { return *f.txtCacheLocation; }
  QLineEdit& RecordingLocation() { return *f.txtRecordingLocation; }
  QComboBox& RecentCount() { return *f.cmbRecentStationCount; }
  QComboBox& OutputFormat() { return *f.cmbOutputFormat; }
  QComboBox& MaxRate() { return *f.cmbMaxBroadcastRate; }
  QLabel& FavoriteText() { return *f.lblFavoriteStationText; }
  QLabel& RestrictionText() { return *f.lblRecordingRestrictions; }
  QLabel& Version() { return *f.lblVersion; }
  void OK() { f.pbOK_Click(); }
  // Cancel, Escape and the window's close button all come here.
  void Cancel() { f.reject(); }
  void AddCurrent() { f.lblAddFavoriteStation_Click(); }
  void ConfigureFavorites() { f.lblConfigureFavoriteStations_Click(); }

 private:
  frmOptions& f;
};

}  // namespace player
