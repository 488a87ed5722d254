#include "engine/application/work_files.h"

#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

namespace {

// Both never destroyed: stream and finishing threads mark and release their
// files while exit() runs the destructors of statics.
std::mutex& FilesMutex() {
  static auto* const mutex = new std::mutex();
  return *mutex;
}

std::multiset<std::string>& FilesInUse() {
  static auto* const files = new std::multiset<std::string>();
  return *files;
}

// One spelling per file, so that two controls that name the same working
// folder differently ("/w/" and "/w//", or through a link) still agree.
std::string FileKey(const std::string& path) {
  const std::filesystem::path p(path);
  std::error_code error;
  std::filesystem::path folder = std::filesystem::weakly_canonical(p.parent_path(), error);
  if (error) folder = p.parent_path().lexically_normal();
  return (folder / p.filename()).string();
}

}  // namespace

void MarkWorkFileInUse(const std::string& path) {
  const std::string key = FileKey(path);
  std::lock_guard lock(FilesMutex());
  FilesInUse().insert(key);
}

void ReleaseWorkFile(const std::string& path) {
  const std::string key = FileKey(path);
  std::lock_guard lock(FilesMutex());
  auto it = FilesInUse().find(key);
  if (it != FilesInUse().end()) FilesInUse().erase(it);
}

bool IsWorkFileInUse(const std::string& path) {
  const std::string key = FileKey(path);
  std::lock_guard lock(FilesMutex());
  return FilesInUse().count(key) != 0;
}
