/*
 * Copies the stored settings into the engine control one call at a time, in a fixed order, ending
 * with the artist restrictions.
 */
#include "player/session/engine_settings.h"

#include "player/engine_client/engine_control.h"
#include "player/engine_client/qt_host_loop.h"
#include "store/options/class_options.h"

namespace player {

void HandSettingsToEngine(EngineControl& engine, classOptions& store, std::optional<bool> recordEnabled) {
  engine.SetWorkingDirectory(store.WorkingDirectory());
  const qint32 maxRewindSpace = store.MaxRewindSpace();
  // The switch is -1 when the stored space is above zero and 0 otherwise; the space itself is
  // passed either way.
  engine.SetRewindCacheEnabled(maxRewindSpace > 0 ? -1 : 0, maxRewindSpace);
  engine.SetOutputFormat(store.OutputFormat());
  engine.SetRecordDirectory(store.RecordDirectory());
  if (recordEnabled) {
    engine.SetRecordEnabled(*recordEnabled ? -1 : 0);
    DoEvents();
  }

  engine.ClearInclusionArtists();
  engine.ClearExclusionArtists();
  qint16 restrictionType = 0;
  QStringList artists;
  store.GetRestrictionArtists(restrictionType, artists);
  // Entry 0 of the list is never added. With type 0, or fewer than two entries, both lists stay
  // empty after the clearing above. A type other than 1 or 2 adds nothing.
  if (artists.size() <= 1 || restrictionType == 0) return;
  for (qsizetype i = 1; i < artists.size(); ++i) {
    if (restrictionType == 1) {
      engine.AddInclusionArtist(artists[i]);
    } else if (restrictionType == 2) {
      engine.AddExclusionArtist(artists[i]);
    }
  }
}

}  // namespace player
