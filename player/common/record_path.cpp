/*
 * Builds recordDir/station/artist/file from cut-down, safe folder names and copies a cached track
 * there, turning each failure into a readable ProgramError. RecordedCopyPath repeats
 * RecordedTrackFolder's steps, so the folder created and the path copied to agree.
 */
#include "player/common/record_path.h"

#include "player/window_helpers.h"
#include "store/files/file_helpers.h"

namespace player {

namespace {

constexpr qsizetype kNameCharacters = 25;
constexpr char kUnknownStation[] = "_Unknown Station_";
constexpr char kUnknownArtist[] = "_Unknown Artist_";

// The first `count` characters of a text, never splitting a surrogate pair.
QString FirstCharacters(const QString& text, qsizetype count) {
  qsizetype end = 0;
  // Counts characters, not UTF-16 units: a surrogate pair advances end by 2, so 25 emoji give end
  // 50.
  for (qsizetype characters = 0; characters < count && end < text.size(); ++characters) {
    end += (text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate()) ? 2 : 1;
  }
  return text.left(end);
}

QString FolderName(const QString& name, const char* fallback) {
  // The cut comes before the name is made safe, so the 25-character limit applies to the raw name.
  return MakeSafeFolderName(FirstCharacters(name, kNameCharacters), QString::fromLatin1(fallback));
}

}  // namespace

QString RecordedTrackFolder(const QString& recordDir, const QString& station, const QString& artist) {
  return WithFinalSlash(recordDir) + FolderName(station, kUnknownStation) + u'/' +
         FolderName(artist, kUnknownArtist) + u'/';
}

QString RecordedCopyPath(const QString& recordDir, const QString& station, const QString& artist,
                         const QString& sourcePath) {
  // lastIndexOf gives -1 when there is no slash, so mid(0) keeps the whole sourcePath as the file
  // name.
  return RecordedTrackFolder(recordDir, station, artist) + sourcePath.mid(sourcePath.lastIndexOf(u'/') + 1);
}

QString CopyToRecordFolder(const QString& recordDir, const QString& station, const QString& artist,
                           const QString& sourcePath) {
  const QString folder = RecordedTrackFolder(recordDir, station, artist);
  if (!CreatePath(folder)) throw ProgramError(("Path not found: " + folder).toStdString());
  const QString destination = RecordedCopyPath(recordDir, station, artist, sourcePath);
  if (!SafeFileCopy(sourcePath, destination))
    throw ProgramError(("Unable to copy " + sourcePath + " to " + destination).toStdString());
  return destination;
}

}  // namespace player
