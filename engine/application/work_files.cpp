#include "engine/application/work_files.h"

#include <mutex>
#include <set>

namespace {

std::mutex& FilesMutex() {
  static std::mutex mutex;
  return mutex;
}

std::multiset<std::string>& FilesInUse() {
  static std::multiset<std::string> files;
  return files;
}

}  // namespace

void MarkWorkFileInUse(const std::string& path) {
  std::lock_guard lock(FilesMutex());
  FilesInUse().insert(path);
}

void ReleaseWorkFile(const std::string& path) {
  std::lock_guard lock(FilesMutex());
  auto it = FilesInUse().find(path);
  if (it != FilesInUse().end()) FilesInUse().erase(it);
}

bool IsWorkFileInUse(const std::string& path) {
  std::lock_guard lock(FilesMutex());
  return FilesInUse().count(path) != 0;
}
