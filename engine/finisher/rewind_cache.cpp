#include "engine/finisher/rewind_cache.h"

#include "engine/application/application.h"
#include "engine/application/work_files.h"
#include "engine/finisher/finished_files.h"
#include "engine/stream/track_work_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <system_error>

namespace {

constexpr const char* kCacheFolderName = "RewindCache/";

// When the file came into being: its birth time where the file system keeps
// one, else its last change of content.
struct timespec CreationTime(const std::string& path) {
  struct statx status {};
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &status) != 0) return {};
  const struct statx_timestamp& stamp = (status.stx_mask & STATX_BTIME) ? status.stx_btime : status.stx_mtime;
  return {static_cast<time_t>(stamp.tv_sec), static_cast<long>(stamp.tv_nsec)};
}

bool Earlier(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

struct Listing {
  std::int64_t total = 0;
  std::string oldest;  // empty: nothing that may still be deleted
};

// Sums the counted files of the folder and finds the oldest one not in
// `skipped`. A folder entry with a track's name counts as 0 bytes.
Listing ListCache(const std::string& folder, const std::set<std::string>& skipped) {
  Listing listing;
  struct timespec oldestTime {};
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!HasTrackExtension(name)) continue;
    const std::string path = folder + name;
    std::error_code sizeError;
    if (it->is_regular_file(sizeError)) {
      const auto size = it->file_size(sizeError);
      if (!sizeError) listing.total += static_cast<std::int64_t>(size);
    }
    if (skipped.count(path)) continue;
    const struct timespec created = CreationTime(path);
    if (listing.oldest.empty() || Earlier(created, oldestTime)) {
      listing.oldest = path;
      oldestTime = created;
    }
  }
  return listing;
}

}  // namespace

std::string RewindCacheFolderOf(const std::string& finishedFile) {
  std::string folder = finishedFile.substr(0, finishedFile.rfind('/') + 1);
  const std::string workFolder = std::string(kEngineWorkFolderName) + "/";
  if (folder.size() >= workFolder.size() + 1 &&
      folder.compare(folder.size() - workFolder.size(), workFolder.size(), workFolder) == 0 &&
      folder[folder.size() - workFolder.size() - 1] == '/') {
    folder.resize(folder.size() - workFolder.size());
  }
  return folder + kCacheFolderName;
}

void TrimRewindCache(const std::string& folder, std::int64_t limitBytes,
                     const std::function<void(const std::string&)>& deleted) {
  std::set<std::string> undeletable;
  for (;;) {
    const Listing listing = ListCache(folder, undeletable);
    if (listing.total <= limitBytes || listing.oldest.empty()) return;
    ::unlink(listing.oldest.c_str());
    struct stat status {};
    if (::lstat(listing.oldest.c_str(), &status) == 0) {
      undeletable.insert(listing.oldest);
    } else {
      deleted(listing.oldest);
    }
  }
}

bool AddToRewindCache(Application& owner, const std::string& file, win::LONG maxRewindSpaceMB,
                      const std::string& artist, const std::string& track, const std::string& genre,
                      const std::string& station, win::LONG durationSec, win::DWORD bitrate) {
  const win::LONG size = FileSize32(file);
  if (file.find('/') == std::string::npos) return false;
  // The cached name is the track's own name, also when its work file had to
  // take a number to stay apart from another track's.
  const std::string trackName = TrackWorkFileName(artist, track);
  const std::string folder = RewindCacheFolderOf(file);
  const std::string cachePath =
      folder + trackName.substr(0, trackName.size() - 4) + LastFour(FileNameOf(file));

  const bool copying = size > FileSize32(cachePath);
  bool copied = false;
  if (copying) {
    // The user may have removed the folder since the player made it.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    copied = CopyFileReplacing(file, cachePath);
  }
  if (::access(cachePath.c_str(), F_OK) == 0) {
    owner.FireFileCached(cachePath, artist, track, genre, station, durationSec, static_cast<win::LONG>(bitrate),
                         size);
  }
  if (!copying) return true;
  if (!copied) return false;
  TrimRewindCache(folder, static_cast<std::int64_t>(maxRewindSpaceMB) * kCacheBytesPerMegabyte,
                  [&owner](const std::string& path) { owner.FireFileDeleted(path); });
  return true;
}
