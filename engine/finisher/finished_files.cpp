#include "engine/finisher/finished_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

win::LONG FileSize32(const std::string& path) {
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return 0;
  struct stat status {};
  const bool known = ::fstat(file, &status) == 0;
  ::close(file);
  if (!known) return 0;
  return static_cast<win::LONG>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(status.st_size)));
}

bool CopyFileReplacing(const std::string& from, const std::string& to) {
  const std::string partial = to + ".partial";
  std::error_code error;
  if (std::filesystem::copy_file(from, partial, std::filesystem::copy_options::overwrite_existing, error) &&
      ::rename(partial.c_str(), to.c_str()) == 0) {
    return true;
  }
  std::filesystem::remove(partial, error);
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
