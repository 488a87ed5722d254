/*
 * Keeps the registry as a tree of Key nodes, owned through unique_ptr maps that compare names
 * without ASCII case, and converts it to and from a line-based text form. Paths are split on
 * backslashes and walked from a root that has no name and no values. Find only walks, FindOrCreate
 * adds missing keys, and the public methods build on these two. ToText writes one bracketed block
 * per key in sorted order, and FromText reads it back line by line, skipping what it cannot read.
 */
#include "platform/com/registry_tree.h"

namespace com {
namespace {

using Key = RegistryTree::Key;

// Only backslash, quote, CR and LF are escaped, which keeps each entry on one line and lets
// Unquote read it back exactly.
std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

// Reads a quoted text at line[pos] (pos on the opening quote); advances pos
// past the closing quote. False when the text is not closed.
bool Unquote(std::string_view line, std::size_t& pos, std::string* out) {
  if (pos >= line.size() || line[pos] != '"') return false;
  out->clear();
  for (++pos; pos < line.size(); ++pos) {
    const char c = line[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    if (c != '\\') {
      *out += c;
      continue;
    }
    // A backslash as the last character means the text was never closed.
    if (++pos >= line.size()) return false;
    switch (line[pos]) {
      case 'n': *out += '\n'; break;
      case 'r': *out += '\r'; break;
      // Any other escaped character stands for itself, so \x reads as x.
      default: *out += line[pos];  // \\ and \"
    }
  }
  return false;
}

void WriteKey(const Key& key, const std::string& path, std::string& out) {
  // The root has an empty path and gets no block of its own; only its children are written, with
  // paths built from names as created, e.g. CLSID, then CLSID\{...}. Root values cannot exist,
  // because SetValue rejects the empty path.
  if (!path.empty()) {
    out += "[" + path + "]\n";
    if (key.defaultValue) out += "@=" + Quote(*key.defaultValue) + "\n";
    for (const auto& [name, value] : key.values) out += Quote(name) + "=" + Quote(value) + "\n";
    out += "\n";
  }
  for (const auto& [name, child] : key.subkeys) {
    WriteKey(*child, path.empty() ? child->name : path + "\\" + child->name, out);
  }
}

bool IsValidName(std::string_view name) {
  return !name.empty() && name.find_first_of("\r\n") == std::string_view::npos;
}

}  // namespace

// A trailing or doubled backslash yields an empty name, e.g. "A\" gives "A" and "", which
// IsValidName then rejects. The empty path gives no names and so means the root.
std::vector<std::string_view> SplitKeyPath(std::string_view path) {
  std::vector<std::string_view> names;
  if (path.empty()) return names;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find('\\', start);
    names.push_back(path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return names;
    start = end + 1;
  }
}

RegistryTree::RegistryTree() : root_(std::make_unique<Key>()) {}

bool RegistryTree::IsValidPath(std::string_view path) {
  for (std::string_view name : SplitKeyPath(path)) {
    if (!IsValidName(name)) return false;
  }
  return true;
}

Key* RegistryTree::Find(std::string_view path) const {
  if (!IsValidPath(path)) return nullptr;
  Key* key = root_.get();
  for (std::string_view name : SplitKeyPath(path)) {
    // Because the map compares without case, "clsid" finds a key created as "CLSID".
    auto it = key->subkeys.find(name);
    if (it == key->subkeys.end()) return nullptr;
    key = it->second.get();
  }
  return key;
}

Key* RegistryTree::FindOrCreate(std::string_view path) {
  if (!IsValidPath(path)) return nullptr;
  Key* key = root_.get();
  for (std::string_view name : SplitKeyPath(path)) {
    auto it = key->subkeys.find(name);
    if (it == key->subkeys.end()) {
      auto child = std::make_unique<Key>();
      // The map key is the child's own name, so the case of the first creation is kept; later
      // paths that differ only in case reach this same key.
      child->name = std::string(name);
      it = key->subkeys.emplace(child->name, std::move(child)).first;
    }
    key = it->second.get();
  }
  return key;
}

// The empty path would resolve to the root, which is not a key that can be created.
bool RegistryTree::CreateKey(std::string_view path) { return !path.empty() && FindOrCreate(path) != nullptr; }

bool RegistryTree::KeyExists(std::string_view path) const { return Find(path) != nullptr; }

bool RegistryTree::SetValue(std::string_view path, std::string_view name, std::string_view value) {
  if (path.empty() || (!name.empty() && !IsValidName(name))) return false;
  Key* key = FindOrCreate(path);
  if (!key) return false;
  // An empty name addresses the default value, which is kept apart from the named values.
  if (name.empty()) {
    key->defaultValue = std::string(value);
  } else {
    auto it = key->values.find(name);
    if (it == key->values.end()) {
      key->values.emplace(std::string(name), std::string(value));
    } else {
      it->second = std::string(value);
    }
  }
  return true;
}

std::optional<std::string> RegistryTree::QueryValue(std::string_view path, std::string_view name) const {
  const Key* key = Find(path);
  // The root holds no values, so the empty path answers nothing even though Find succeeds on it.
  if (!key || path.empty()) return std::nullopt;
  if (name.empty()) return key->defaultValue;
  auto it = key->values.find(name);
  if (it == key->values.end()) return std::nullopt;
  return it->second;
}

bool RegistryTree::DeleteValue(std::string_view path, std::string_view name) {
  Key* key = Find(path);
  if (!key || path.empty()) return false;
  if (name.empty()) {
    const bool had = key->defaultValue.has_value();
    key->defaultValue.reset();
    return had;
  }
  auto it = key->values.find(name);
  if (it == key->values.end()) return false;
  key->values.erase(it);
  return true;
}

std::vector<std::string> RegistryTree::EnumKeys(std::string_view path) const {
  std::vector<std::string> names;
  if (const Key* key = Find(path)) {
    for (const auto& [name, child] : key->subkeys) names.push_back(child->name);
  }
  return names;
}

std::vector<std::pair<std::string, std::string>> RegistryTree::EnumValues(std::string_view path) const {
  std::vector<std::pair<std::string, std::string>> values;
  const Key* key = Find(path);
  if (key && !path.empty()) values.assign(key->values.begin(), key->values.end());
  return values;
}

bool RegistryTree::HasSubkeys(std::string_view path) const {
  const Key* key = Find(path);
  return key && !key->subkeys.empty();
}

bool RegistryTree::DeleteKey(std::string_view path) {
  const Key* key = Find(path);
  if (!key || !key->subkeys.empty()) return false;
  // This runs only for a key with no subkeys; DeleteTree then looks the path up again.
  return DeleteTree(path);
}

bool RegistryTree::DeleteTree(std::string_view path) {
  std::vector<std::string_view> names = SplitKeyPath(path);
  if (names.empty() || !Find(path)) return false;
  const std::string_view last = names.back();
  names.pop_back();
  Key* parent = root_.get();
  // Find has already confirmed every name on the path, so each lookup in this walk hits.
  for (std::string_view name : names) parent = parent->subkeys.find(name)->second.get();
  // Erasing the owning unique_ptr frees the key and everything below it.
  parent->subkeys.erase(parent->subkeys.find(last));
  return true;
}

std::string RegistryTree::ToText() const {
  std::string out = "; classes registry: [key path], @=default value, \"name\"=\"value\"\n\n";
  WriteKey(*root_, std::string(), out);
  return out;
}

RegistryTree RegistryTree::FromText(std::string_view text) {
  RegistryTree tree;
  Key* current = nullptr;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Lines ending in CRLF are read the same as lines ending in LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == ';') continue;

    if (line.front() == '[' && line.back() == ']' && line.size() > 2) {
      // An invalid header path gives null, so the value lines after it are skipped until the next
      // readable header.
      current = tree.FindOrCreate(line.substr(1, line.size() - 2));
      continue;
    }
    if (!current) continue;
    std::string name;
    std::string value;
    std::size_t pos = 0;
    if (line.front() == '@') {
      pos = 1;
    } else if (!Unquote(line, pos, &name) || !IsValidName(name)) {
      continue;
    }
    if (pos >= line.size() || line[pos] != '=') continue;
    ++pos;
    // Anything after the closing quote of the value makes the whole line unreadable.
    if (!Unquote(line, pos, &value) || pos != line.size()) continue;
    if (name.empty()) {
      current->defaultValue = value;
    } else {
      // A name repeated within one block keeps the last value read.
      current->values.insert_or_assign(name, value);
    }
  }
  return tree;
}

}  // namespace com
