// The keys and values of the classes registry in memory, and their text form.
// A key has a default value (name "") and named string values; key and value
// names are compared without regard to ASCII case and keep the case they were
// created with. Paths separate key names with "\".
//
// Text form (one block per key, parents before children, sorted by name):
//   [CLSID\{9604791E-17E0-461E-8CFF-B69BAA100AEE}]
//   @="Application Class"
//   "ThreadingModel"="Apartment"
// Inside quotes, \\ is a backslash, \" a quote and \n a line break.
#pragma once

#include "platform/com/names.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace com {

class RegistryTree {
 public:
  struct Key {
    std::string name;  // as created
    std::optional<std::string> defaultValue;
    std::map<std::string, std::string, CaseInsensitiveLess> values;
    std::map<std::string, std::unique_ptr<Key>, CaseInsensitiveLess> subkeys;
  };

  RegistryTree();

  // A path is valid when every name in it is non-empty and holds no line
  // break; the empty path is the root.
  static bool IsValidPath(std::string_view path);

  // Creates the key and any missing parent; false for an invalid path.
  bool CreateKey(std::string_view path);
  bool KeyExists(std::string_view path) const;
  // Sets a value, creating the key; name "" is the default value.
  bool SetValue(std::string_view path, std::string_view name, std::string_view value);
  std::optional<std::string> QueryValue(std::string_view path, std::string_view name = {}) const;
  bool DeleteValue(std::string_view path, std::string_view name);
  // Names of the key's subkeys (as created), sorted; empty when the key is missing.
  std::vector<std::string> EnumKeys(std::string_view path) const;
  // Named values (the default value not included), sorted by name.
  std::vector<std::pair<std::string, std::string>> EnumValues(std::string_view path) const;
  bool HasSubkeys(std::string_view path) const;
  // Deletes a key that has no subkeys; false when it is missing or has some.
  bool DeleteKey(std::string_view path);
  // Deletes a key with everything below it; false when it is missing.
  bool DeleteTree(std::string_view path);

  std::string ToText() const;
  // Lines that cannot be read are skipped, so a damaged file loses only them.
  static RegistryTree FromText(std::string_view text);

 private:
  Key* Find(std::string_view path) const;
  Key* FindOrCreate(std::string_view path);

  std::unique_ptr<Key> root_;
};

// Splits "A\B\C" into its names.
std::vector<std::string_view> SplitKeyPath(std::string_view path);

}  // namespace com
