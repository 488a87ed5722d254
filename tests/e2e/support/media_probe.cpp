/*
 * Runs ffprobe on a file with its output going to a temporary file, then reads the key=value lines
 * into the container name, codec, duration and TAG: entries. The temporary file is removed whether
 * or not ffprobe succeeded, and the result is empty only when RunProgram reports a failure.
 */
#include "tests/e2e/support/media_probe.h"

#include "tests/e2e/support/child_process.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace e2e {

std::optional<ProbedMedia> ProbeMedia(const std::string& path) {
  // The pid and this counter give every probe its own output file, across threads and across test
  // processes running at once.
  static std::atomic<int> probes{0};
  const std::string output = (std::filesystem::temp_directory_path() /
                              ("tolvarine-probe-" + std::to_string(::getpid()) + "-" + std::to_string(++probes)))
                                 .string();
  const bool read = RunProgram({"ffprobe", "-v", "error", "-show_entries",
                                "format=format_name,duration:format_tags:stream=codec_name", "-of",
                                "default=noprint_wrappers=1", path},
                               output);
  std::ifstream in(output);
  ProbedMedia media;
  for (std::string line; std::getline(in, line);) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
    if (key == "format_name") media.format = value;
    // With several streams, the last codec_name read wins.
    if (key == "codec_name") media.codec = value;
    if (key == "duration") media.seconds = std::atof(value.c_str());
    // "TAG:title=First Song" stores "First Song" under "title".
    if (key.rfind("TAG:", 0) == 0) media.tags[key.substr(4)] = value;
  }
  in.close();
  std::filesystem::remove(output);
  if (!read) return std::nullopt;
  return media;
}

}  // namespace e2e
