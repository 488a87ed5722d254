// The one rule for naming a file whose name is taken: the engine's work files
// and the program's moved cache files number their names the same way. Header
// only and free of Qt, so the engine can use it without the program's libraries.
#pragma once

#include <string>

// `name` itself for number 1; otherwise the name with " (number)" before its
// extension, which starts at the last "." (a name without one, or whose only
// "." is its first character, gets the number at its end).
// "A - B.mp3", 2 gives "A - B (2).mp3".
inline std::string NumberedFileName(const std::string& name, int number) {
  if (number == 1) return name;
  const std::string::size_type dot = name.rfind('.');
  const std::string::size_type split = dot == std::string::npos || dot == 0 ? name.size() : dot;
  return name.substr(0, split) + " (" + std::to_string(number) + ")" + name.substr(split);
}
