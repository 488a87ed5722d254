/*
 * Implements the file-backed classes registry. Each read parses the whole file into a RegistryTree
 * under a shared lock. Each change goes through Update, which takes an exclusive lock, reads the
 * tree, lets a callback edit it and writes it back whole. The single-key methods only pass one
 * RegistryTree call to Read or Update, so every change is a full read-modify-write of the file.
 * The lock sits on a separate file because the data file is replaced by rename on every write.
 */
#include "platform/com/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace com {
namespace {

// Holds an flock on "<file>.lock" for one scope (shared or exclusive).
class FileLock {
 public:
  FileLock(const std::string& file, bool exclusive) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ignored);
    fd_ = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return;
    // flock is retried only when a signal interrupts it; any other error leaves the lock not held.
    while (::flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0) {
      if (errno != EINTR) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

RegistryTree ReadFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  // A missing or unreadable file reads as an empty tree, so the first registration starts from
  // nothing.
  if (!in) return RegistryTree();
  std::ostringstream text;
  text << in.rdbuf();
  return RegistryTree::FromText(text.str());
}

// Writes a temporary file beside the registry and renames it over the old
// one, so a reader (or a crash) never meets half a file.
bool WriteFile(const std::string& file, const RegistryTree& tree) {
  const std::string temporary = file + ".tmp";
  const std::string text = tree.ToText();
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t written = 0;
  // write may accept fewer bytes than asked, so the loop resumes from the offset reached until all
  // the text is out.
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      ::unlink(temporary.c_str());
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  // Syncing before the rename keeps the name from being switched to a file whose contents are not
  // yet on disk.
  const bool synced = ::fsync(fd) == 0;
  if (::close(fd) != 0 || !synced || ::rename(temporary.c_str(), file.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::string Registry::DefaultPath() {
  std::string base;
  // Example: with XDG_DATA_HOME unset and HOME=/home/u, the base is /home/u/.local/share; with
  // neither set, the current directory is used.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
    base = data;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.local/share";
  } else {
    base = ".";
  }
  return base + "/Tolvarine/classes-registry";
}

Registry::Registry(std::string path) : path_(std::move(path)) {}

RegistryTree Registry::Read() const {
  FileLock lock(path_, false);
  return ReadFile(path_);
}

bool Registry::Update(const std::function<bool(RegistryTree&)>& change) {
  FileLock lock(path_, true);
  // Without the exclusive lock, two writers could each read the old file and one rename would drop
  // the other's change, so the update fails instead.
  if (!lock.held()) return false;
  RegistryTree tree = ReadFile(path_);
  // A callback returning false leaves the file untouched and the update reports false.
  if (!change(tree)) return false;
  return WriteFile(path_, tree);
}

bool Registry::CreateKey(std::string_view key) {
  return Update([&](RegistryTree& tree) { return tree.CreateKey(key); });
}

bool Registry::KeyExists(std::string_view key) const { return Read().KeyExists(key); }

bool Registry::SetValue(std::string_view key, std::string_view name, std::string_view value) {
  return Update([&](RegistryTree& tree) { return tree.SetValue(key, name, value); });
}

std::optional<std::string> Registry::QueryValue(std::string_view key, std::string_view name) const {
  return Read().QueryValue(key, name);
}

bool Registry::DeleteValue(std::string_view key, std::string_view name) {
  return Update([&](RegistryTree& tree) { return tree.DeleteValue(key, name); });
}

std::vector<std::string> Registry::EnumKeys(std::string_view key) const { return Read().EnumKeys(key); }

std::vector<std::pair<std::string, std::string>> Registry::EnumValues(std::string_view key) const {
  return Read().EnumValues(key);
}

bool Registry::DeleteKey(std::string_view key) {
  return Update([&](RegistryTree& tree) { return tree.DeleteKey(key); });
}

bool Registry::DeleteTree(std::string_view key) {
  return Update([&](RegistryTree& tree) { return tree.DeleteTree(key); });
}

}  // namespace com
