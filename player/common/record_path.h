// Where a copy of a cached track goes when the user captures it: the record
// folder, a folder for the station and one for the artist, and the cached
// file's own name. The main window's capture button and the cached tracks
// dialog both use it, so a captured track lands in the same place from either.
#pragma once

#include <QString>

namespace player {

// recordDir + station + "/" + artist + "/": each name cut to its first 25
// characters and made safe; a name that is empty or only dots after that
// takes the "_Unknown ..._" folder, so a copy never lands outside recordDir.
QString RecordedTrackFolder(const QString& recordDir, const QString& station, const QString& artist);

// The track folder + the part of sourcePath after its last "/".
QString RecordedCopyPath(const QString& recordDir, const QString& station, const QString& artist,
                         const QString& sourcePath);

// Creates the track folder and copies sourcePath there, replacing a file of
// the same name. Returns the copy's path; throws (with a description the
// user can read) when the folder cannot be made or the copy fails.
QString CopyToRecordFolder(const QString& recordDir, const QString& station, const QString& artist,
                           const QString& sourcePath);

}  // namespace player
