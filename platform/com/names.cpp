/*
 * Folds ASCII case only: bytes outside A-Z, including the bytes of multi-byte UTF-8 characters,
 * compare exactly as they are.
 */
#include "platform/com/names.h"

#include <algorithm>

namespace com {
namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return Lower(x) == Lower(y);
         });
}

bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
  // Compares the folded bytes as unsigned, so bytes above 127 sort after ASCII. Because the
  // folding is the same as in EqualsIgnoreCase, two names are equivalent in a map exactly when
  // they are equal ignoring case.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(Lower(x)) < static_cast<unsigned char>(Lower(y));
  });
}

}  // namespace com
