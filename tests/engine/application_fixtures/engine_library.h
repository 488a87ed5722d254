// Where the built engine library and the registration tool are, and running
// the tool the way a user would.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

inline std::string BuildFolder() {
  const char* folder = std::getenv("TOLVARINE_BINARY_DIR");
  return folder ? folder : ".";
}

inline std::string EngineLibraryPath() { return BuildFolder() + "/libTolvarineStream.so"; }

// regsvr's exit code (0 when the library's entry point succeeded).
inline int RunRegsvr(const std::string& options) {
  const std::string command = BuildFolder() + "/regsvr -s " + options + " '" + EngineLibraryPath() + "'";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
