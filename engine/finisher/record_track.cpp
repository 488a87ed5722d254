/*
 * Builds where a finished track is recorded and copies it there. RecordPath joins the record
 * folder, a station folder, an artist folder and a file name of artist, cut title and the finished
 * file's extension. RecordTrack compares sizes, makes the folders and copies. Both take their
 * folder names from FoldersOf, so the folders it makes are the ones in the path.
 */
#include "engine/finisher/record_track.h"

#include "engine/finisher/finished_files.h"
#include "engine/stream/safe_file_name.h"

#include <filesystem>
#include <system_error>

namespace {

struct RecordFolders {
  std::string station;
  std::string artist;
};

// An empty artist becomes the unknown-artist name before it is made safe; the station gets that
// fallback only from MakeSafeFolderName.
RecordFolders FoldersOf(const std::string& station, const std::string& artist) {
  return {MakeSafeFolderName(station, kUnknownStationFolder),
          MakeSafeFolderName(artist.empty() ? std::string(kUnknownArtistFolder) : artist, kUnknownArtistFolder)};
}

}  // namespace

std::string RecordPath(const std::string& recordDir, const std::string& station, const std::string& artist,
                       const std::string& track, const std::string& finishedFile) {
  const RecordFolders folders = FoldersOf(station, artist);
  std::string title = FirstCharacters(track, kNamePartCharacters);
  MakeSafeFileName(title);
  // recordDir is joined with no separator, so it must end in one. Example: "R/", station "S",
  // artist "A", track "T", "x.mp3" gives "R/S/A/A - T.mp3".
  return recordDir + folders.station + "/" + folders.artist + "/" + folders.artist + " - " + title +
         LastFour(FileNameOf(finishedFile));
}

bool RecordTrack(const std::string& file, const std::string& recordDir, const std::string& artist,
                 const std::string& track, const std::string& station) {
  const win::LONG size = FileSize32(file);
  const std::string path = RecordPath(recordDir, station, artist, track, file);
  // Copies only when the new file is larger, so an equal or larger recording stays.
  if (size > FileSize32(path)) {
    const RecordFolders folders = FoldersOf(station, artist);
    // The record folder itself may have gone since REC was switched on
    // (renamed, an unmounted drive): make every missing folder on the way.
    std::error_code error;
    // A folder that cannot be made is ignored; the copy then fails and the result is still true.
    std::filesystem::create_directories(recordDir + folders.station + "/" + folders.artist, error);
    CopyFileReplacing(file, path);
  }
  return true;
}
