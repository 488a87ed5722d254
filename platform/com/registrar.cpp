/*
 * Applies registration scripts to the classes registry. A script is split into tokens, then parsed
 * into a tree of key and value entries under HKCR, with %NAME% replacements applied while parsing.
 * The tree is then registered or unregistered inside a single registry_.Update call. Both parse
 * errors and apply errors are thrown as ScriptError, which Run turns into E_INVALIDARG with a
 * "line N: ..." message. Because parsing finishes before Update is called, a script that fails to
 * parse never reaches the registry.
 */
#include "platform/com/registrar.h"

#include "platform/com/names.h"

#include <optional>
#include <vector>

namespace com {
namespace {

struct Token {
  std::string text;
  bool quoted = false;
  // The line on which the token starts; error messages quote it.
  int line = 1;
};

// One key or value line of a script, with its block.
struct Entry {
  // With NoRemove, unregistering walks into this key but never deletes it.
  bool noRemove = false;
  // With ForceRemove, the key is deleted with everything under it before registering, and deleted
  // wholesale on unregister.
  bool forceRemove = false;
  // Marks a "val name = s 'text'" line: a named value of the parent key, never a key of its own.
  // For such an entry, value always holds the text.
  bool isValue = false;
  std::string name;
  // For a key, the optional "= s 'text'" sets the key's value with the empty name.
  std::optional<std::string> value;
  std::vector<Entry> children;
};

class ScriptError {
 public:
  std::string message;
};

// Errors leave the parser as exceptions, so any depth of recursion stops at once. Run catches
// them.
[[noreturn]] void Fail(int line, const std::string& what) {
  throw ScriptError{"line " + std::to_string(line) + ": " + what};
}

// Tokens are separated by white space; a quoted token runs to its closing
// quote, with '' standing for one quote.
std::vector<Token> Tokenize(std::string_view script) {
  std::vector<Token> tokens;
  int line = 1;
  std::size_t i = 0;
  while (i < script.size()) {
    const char c = script[i];
    if (c == '\n') ++line;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    // A token takes the line it starts on, even a quoted token that runs over several lines.
    Token token{{}, false, line};
    if (c == '\'') {
      token.quoted = true;
      for (++i;; ++i) {
        if (i >= script.size()) Fail(token.line, "quote not closed");
        if (script[i] == '\'') {
          // Two quotes inside quotes stand for one quote, so 'it''s' gives it's. The loop's own
          // ++i then steps past the second quote.
          if (i + 1 < script.size() && script[i + 1] == '\'') {
            token.text += '\'';
            ++i;
            continue;
          }
          // Steps past the closing quote. Text right after it, with no space, starts a new token,
          // so 'a'b gives a quoted a and an unquoted b.
          ++i;
          break;
        }
        if (script[i] == '\n') ++line;
        token.text += script[i];
      }
    } else {
      // An unquoted token runs to the next white space, so braces and "=" need spaces around them:
      // "a=" is a single token.
      while (i < script.size() && script[i] != ' ' && script[i] != '\t' && script[i] != '\r' &&
             script[i] != '\n') {
        token.text += script[i++];
      }
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

class Parser {
 public:
  Parser(std::vector<Token> tokens, const std::map<std::string, std::string>& replacements)
      : tokens_(std::move(tokens)), replacements_(replacements) {}

  // The entries under HKCR of every root block.
  std::vector<Entry> ParseScript() {
    std::vector<Entry> entries;
    while (!AtEnd()) {
      const Token root = Next();
      // Each top-level token must name the root, unquoted and in any case, and be followed by a
      // block.
      if (root.quoted || (!EqualsIgnoreCase(root.text, "HKCR") && !EqualsIgnoreCase(root.text, "HKEY_CLASSES_ROOT"))) {
        Fail(root.line, "only the HKCR root is known, not '" + root.text + "'");
      }
      Expect("{");
      for (Entry& entry : ParseBlock()) entries.push_back(std::move(entry));
    }
    return entries;
  }

 private:
  bool AtEnd() const { return pos_ >= tokens_.size(); }
  const Token& Peek() const { return tokens_[pos_]; }
  Token Next() {
    if (AtEnd()) Fail(tokens_.empty() ? 1 : tokens_.back().line, "script ends too early");
    return tokens_[pos_++];
  }
  bool IsSymbol(std::string_view symbol) const { return !AtEnd() && !Peek().quoted && Peek().text == symbol; }
  bool IsKeyword(std::string_view word) const {
    return !AtEnd() && !Peek().quoted && EqualsIgnoreCase(Peek().text, word);
  }
  void Expect(std::string_view symbol) {
    const Token token = Next();
    if (token.quoted || token.text != symbol) Fail(token.line, "expected '" + std::string(symbol) + "'");
  }

  // Entries up to and including the closing brace.
  std::vector<Entry> ParseBlock() {
    std::vector<Entry> entries;
    while (!IsSymbol("}")) entries.push_back(ParseEntry());
    Next();
    return entries;
  }

  Entry ParseEntry() {
    Entry entry;
    // At most one of NoRemove and ForceRemove is taken; "Delete" is refused.
    if (IsKeyword("NoRemove")) {
      entry.noRemove = true;
      Next();
    } else if (IsKeyword("ForceRemove")) {
      entry.forceRemove = true;
      Next();
    } else if (IsKeyword("Delete")) {
      Fail(Peek().line, "'Delete' is not supported");
    }
    if (IsKeyword("val")) {
      entry.isValue = true;
      Next();
    }
    const Token name = Next();
    // A quoted "{" is accepted as a name; only bare braces and "=" are structure.
    if (!name.quoted && (name.text == "{" || name.text == "}" || name.text == "=")) {
      Fail(name.line, "expected a name, found '" + name.text + "'");
    }
    entry.name = Replace(name);
    // The check comes after replacement, so a name whose replacement is empty fails too.
    if (entry.name.empty()) Fail(name.line, "empty name");
    if (IsSymbol("=")) {
      Next();
      entry.value = ParseValue();
    } else if (entry.isValue) {
      Fail(name.line, "value '" + entry.name + "' has no '= s' text");
    }
    if (IsSymbol("{")) {
      if (entry.isValue) Fail(Peek().line, "a value cannot have a block");
      Next();
      entry.children = ParseBlock();
    }
    return entry;
  }

  std::string ParseValue() {
    // The type word must be unquoted. With "s" the text is kept as it is; with "d" the text, after
    // replacement, must be one or more decimal digits, as in d '42'.
    const Token type = Next();
    const Token text = Next();
    if (!text.quoted) Fail(text.line, "value text must be in quotes");
    std::string value = Replace(text);
    if (!type.quoted && EqualsIgnoreCase(type.text, "s")) return value;
    if (!type.quoted && EqualsIgnoreCase(type.text, "d")) {
      if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) {
        Fail(text.line, "'" + value + "' is not a number");
      }
      return value;
    }
    Fail(type.line, "unknown value type '" + type.text + "' (s and d are known)");
  }

  // %NAME% -> its replacement, %% -> %.
  std::string Replace(const Token& token) const {
    std::string out;
    const std::string& text = token.text;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '%') {
        out += text[i];
        continue;
      }
      // With FOO mapped to bar, 'a%FOO%b' gives abarb and '100%%' gives 100%. Names are matched
      // with the map's exact comparison, so their case matters.
      const std::size_t end = text.find('%', i + 1);
      if (end == std::string::npos) Fail(token.line, "'%' without its closing '%'");
      const std::string name = text.substr(i + 1, end - i - 1);
      if (name.empty()) {
        out += '%';
      } else {
        auto it = replacements_.find(name);
        if (it == replacements_.end()) Fail(token.line, "no value for %" + name + "%");
        out += it->second;
      }
      // Parsing continues after the closing "%", and the replacement text itself is never scanned
      // again.
      i = end;
    }
    return out;
  }

  std::vector<Token> tokens_;
  const std::map<std::string, std::string>& replacements_;
  std::size_t pos_ = 0;
};

std::string Join(const std::string& parent, const std::string& name) {
  return parent.empty() ? name : parent + "\\" + name;
}

void RegisterEntry(RegistryTree& tree, const Entry& entry, const std::string& parent) {
  if (entry.isValue) {
    // A value needs a key to belong to, so a value at the root (empty parent) is an error.
    if (parent.empty() || !tree.SetValue(parent, entry.name, *entry.value)) {
      throw ScriptError{"cannot set value '" + entry.name + "' under '" + parent + "'"};
    }
    return;
  }
  const std::string path = Join(parent, entry.name);
  // Deleting the key first means no subkey or value from an earlier registration survives.
  if (entry.forceRemove) tree.DeleteTree(path);
  if (!tree.CreateKey(path)) throw ScriptError{"cannot create key '" + path + "'"};
  if (entry.value) tree.SetValue(path, "", *entry.value);
  for (const Entry& child : entry.children) RegisterEntry(tree, child, path);
}

void UnregisterEntry(RegistryTree& tree, const Entry& entry, const std::string& parent) {
  if (entry.isValue) {
    tree.DeleteValue(parent, entry.name);
    return;
  }
  const std::string path = Join(parent, entry.name);
  // A key that is already gone is skipped together with its whole block.
  if (!tree.KeyExists(path)) return;
  if (entry.forceRemove) {
    tree.DeleteTree(path);
    return;
  }
  // The children go first, so that the HasSubkeys check below sees only what other registrations
  // have left.
  for (const Entry& child : entry.children) UnregisterEntry(tree, child, path);
  // A key someone else still keeps something under stays.
  if (!entry.noRemove && !tree.HasSubkeys(path)) tree.DeleteTree(path);
}

}  // namespace

void Registrar::AddReplacement(std::string_view name, std::string_view value) {
  // A later call for the same name replaces the earlier value.
  replacements_[std::string(name)] = std::string(value);
}

HRESULT Registrar::Register(std::string_view script, std::string* error) { return Run(script, true, error); }

HRESULT Registrar::Unregister(std::string_view script, std::string* error) { return Run(script, false, error); }

HRESULT Registrar::Run(std::string_view script, bool registering, std::string* error) {
  std::vector<Entry> entries;
  try {
    // The whole script is parsed before the registry is opened; Tokenize errors are ScriptError
    // too.
    entries = Parser(Tokenize(script), replacements_).ParseScript();
  } catch (const ScriptError& failure) {
    if (error) *error = failure.message;
    return E_INVALIDARG;
  }
  std::optional<std::string> failure;
  // The callback returns false when an entry fails, and the message is kept in failure.
  const bool written = registry_.Update([&](RegistryTree& tree) {
    try {
      for (const Entry& entry : entries) {
        if (registering) {
          RegisterEntry(tree, entry, "");
        } else {
          UnregisterEntry(tree, entry, "");
        }
      }
      return true;
    } catch (const ScriptError& e) {
      failure = e.message;
      return false;
    }
  });
  // A script error is reported in preference to a write error.
  if (failure) {
    if (error) *error = *failure;
    return E_INVALIDARG;
  }
  if (!written) {
    if (error) *error = "cannot write " + registry_.path();
    // The script was valid but the registry could not be written.
    return REGDB_E_WRITEREGDB;
  }
  return S_OK;
}

}  // namespace com
