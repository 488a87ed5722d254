// The stand-in for HKEY_CLASSES_ROOT: one text file per user,
// $XDG_DATA_HOME/Tolvarine/classes-registry (~/.local/share when XDG_DATA_HOME
// is unset). Every call reads the whole file, and a change writes it whole
// again (to a temporary file renamed over it), all under an flock on a lock
// file beside it, so that processes and threads never see half a change or
// lose one another's changes. Paths are relative to the root, e.g.
// "CLSID\{...}\InprocServer32". See registry_tree.h for the text form.
#pragma once

#include "platform/com/registry_tree.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace com {

class Registry {
 public:
  // The default file of the classes registry.
  static std::string DefaultPath();

  explicit Registry(std::string path = DefaultPath());

  const std::string& path() const { return path_; }

  // Changes return false when the path is invalid, the key is missing (for
  // deletions) or the file could not be written.
  bool CreateKey(std::string_view key);
  bool KeyExists(std::string_view key) const;
  bool SetValue(std::string_view key, std::string_view name, std::string_view value);
  std::optional<std::string> QueryValue(std::string_view key, std::string_view name = {}) const;
  bool DeleteValue(std::string_view key, std::string_view name);
  std::vector<std::string> EnumKeys(std::string_view key) const;
  std::vector<std::pair<std::string, std::string>> EnumValues(std::string_view key) const;
  bool DeleteKey(std::string_view key);   // only a key without subkeys
  bool DeleteTree(std::string_view key);  // the key and everything below it

  // Several reads and changes as one step under one exclusive lock: `change`
  // edits the tree and returns true to have it written, false to drop it. It
  // must not call the registry itself (the lock is not shared with it).
  // Returns false when the change was dropped or the file could not be written.
  bool Update(const std::function<bool(RegistryTree&)>& change);
  // A consistent snapshot under a shared lock.
  RegistryTree Read() const;

 private:
  std::string path_;
};

}  // namespace com
