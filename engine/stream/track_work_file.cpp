/*
 * Makes the work file of each new track, copies the tail of one open file onto another, and writes
 * buffers whole. CreateTrackWorkFile builds the name with TrackWorkFileName and reserves a free
 * numbered path in the shared in-use record before it opens the file. It gives the reservation
 * back itself only when the open fails, so a name that was opened stays taken after this code
 * returns.
 */
#include "engine/stream/track_work_file.h"

#include "engine/application/work_files.h"
#include "engine/stream/safe_file_name.h"
#include "platform/shell/numbered_file_name.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

namespace {

constexpr const char* kWorkFileExtension = ".mp3";
// Tracks in use at once are a handful; this only bounds the search.
constexpr int kMaxNameNumber = 1000;

// The first name under `folder` that no track is using: the plain name, then
// with " (2)", " (3)"... before the extension. Marked in use before it is
// returned, so that it stays ours.
bool ReserveFreePath(const std::string& folder, const std::string& name, std::string* path) {
  for (int number = 1; number <= kMaxNameNumber; ++number) {
    // The name is appended to the folder as it stands, with no separator added between them.
    const std::string candidate = folder + NumberedFileName(name, number);
    if (IsWorkFileInUse(candidate)) continue;
    MarkWorkFileInUse(candidate);
    *path = candidate;
    return true;
  }
  return false;
}

}  // namespace

std::string TrackWorkFileName(const std::string& artist, const std::string& track) {
  std::string name = FirstCharacters(artist, kNamePartCharacters) + " - " +
                     FirstCharacters(track, kNamePartCharacters) + kWorkFileExtension;
  MakeSafeFileName(name);
  return name;
}

int CreateTrackWorkFile(const std::string& workFolder, const std::string& artist, const std::string& track,
                        std::string* path) {
  path->clear();
  if (workFolder.empty()) return -1;
  std::error_code error;
  // The error_code form never throws; a folder that cannot be made shows up as a failed open
  // below.
  std::filesystem::create_directories(workFolder, error);
  if (!ReserveFreePath(workFolder, TrackWorkFileName(artist, track), path)) return -1;
  const int file = ::open(path->c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // Releasing the reserved name on failure lets a later track take it.
  if (file < 0) ReleaseWorkFile(*path);
  return file;
}

void CopyFileTail(int from, int to, win::LONG count) {
  if (from < 0 || count <= 0) return;
  struct stat info{};
  // The tail starts at size minus count: a 1000-byte file with count 200 gives bytes 800 to 999.
  // pread leaves the file position of from untouched.
  if (::fstat(from, &info) != 0 || info.st_size < count) return;
  std::unique_ptr<char[]> tail(new (std::nothrow) char[static_cast<size_t>(count)]);
  if (!tail) return;
  const ssize_t got = ::pread(from, tail.get(), static_cast<size_t>(count), info.st_size - count);
  if (got == count && to >= 0) WriteAll(to, tail.get(), static_cast<size_t>(count));
}

bool WriteAll(int file, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(file, data, size);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes ends the loop as a failure instead of spinning.
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}
