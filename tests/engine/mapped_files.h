// Whether this process has a library mapped, read from /proc/self/maps: for
// the tests that check a large library is loaded only once it is needed.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace engine_test {

// True when the path of a file mapped into this process holds `part`
// (e.g. "/libcurl.so").
inline bool Mapped(const std::string& part) {
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find(part) != std::string::npos;
}

}  // namespace engine_test
