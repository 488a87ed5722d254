// Names of keys, values, members and properties are compared without regard
// to ASCII case.
#pragma once

#include <string_view>

namespace com {

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

struct CaseInsensitiveLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

}  // namespace com
