#include "engine/finisher/finished_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>

win::LONG FileSize32(const std::string& path) {
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return 0;
  struct stat status {};
  const bool known = ::fstat(file, &status) == 0;
  ::close(file);
  if (!known) return 0;
  return static_cast<win::LONG>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(status.st_size)));
}

namespace {

// Creates a temporary file beside `to` that no other copy uses: each copy
// writes its own, so copies into one name at once never mix. Its name ends
// in neither ".mp3" nor ".wma", so a cache listing never counts it.
int CreateOwnTemporary(const std::string& to, std::string* path) {
  static std::atomic<unsigned> g_copies{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    *path = to + "." + std::to_string(::getpid()) + "-" + std::to_string(++g_copies) + ".partial";
    const int file = ::open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file >= 0 || errno != EEXIST) return file;
  }
  return -1;
}

bool CopyContent(int from, int to) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    for (ssize_t written = 0; written < n;) {
      const ssize_t w = ::write(to, buffer + written, static_cast<size_t>(n - written));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      written += w;
    }
  }
}

}  // namespace

bool CopyFileReplacing(const std::string& from, const std::string& to) {
  const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return false;
  std::string partial;
  const int target = CreateOwnTemporary(to, &partial);
  bool copied = target >= 0 && CopyContent(source, target);
  ::close(source);
  if (target >= 0) copied = ::close(target) == 0 && copied;
  // The rename takes the name whole: the last copy to finish wins.
  if (copied && ::rename(partial.c_str(), to.c_str()) == 0) return true;
  if (target >= 0) ::unlink(partial.c_str());
  return false;
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string LastFour(const std::string& name) { return name.size() < 4 ? name : name.substr(name.size() - 4); }

bool HasTrackExtension(const std::string& name) {
  std::string ending = LastFour(name);
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ending == ".mp3" || ending == ".wma";
}
