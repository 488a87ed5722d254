// The status line's texts that several of the main window's handlers show.
#pragma once

#include <QString>

namespace player {

inline const QString kOfflineMessage =
    QStringLiteral("The requested station is currently offline.  Please choose another station.");
inline const QString kDroppedMessage = QStringLiteral("Connection Dropped.  Attempting to re-connect...");
inline const QString kMissingTrackMessage =
    QStringLiteral("The selected track is no longer in the cache.  Please choose another track.");

}  // namespace player
